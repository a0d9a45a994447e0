#pragma once
// Makes the controller's sphere look like a car: places and tilts the model,
// noses it up in the air, spins and steers the wheels, plays the drift,
// boost, landing and wall effects and turns the car see-through while it is
// invisible. The root component of every car template.
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace vexo {

class NiboCarController;

class NiboCarVisuals : public Behaviour {
 public:
  static void Reflect(FieldTable<NiboCarVisuals>& t);
  void Start() override;
  void Update() override;
  virtual void RotateWheel(float delta);

  // The car has just been cloned into the stage.
  void initalize();
  void stopAllParticles();
  float LocalSpeed() const;
  float SpeedDelta() const;
  bool IsDrifting() const { return isDrifting; }

  // --- authored
  Ref<NiboCarController> carController;
  Ref<Transform> vehicleContainer;
  Ref<Transform> firePoint;
  float wheelsSpinForce = 100;
  float wheelsMaxTurnAngle = 45;
  float wheelsTurnSmoothing = 10;
  Ref<Transform> vehicleBody;
  std::vector<Ref<Transform>> wheelsFront;
  std::vector<Ref<Transform>> wheelsBack;
  bool rotatePitch = true;
  bool rotateRoll = true;
  float airPitchMax = 45;
  float airPitchSpeed = 1;
  float airPitchSpeedGrounded = 10;
  float minSideFrictionVelocity = 1;
  Ref<ParticleSystem> particlesSideFriction;
  float minSideCollisionForce = 10;
  Ref<ParticleSystem> particlesSideCollision;
  float minLandingForce = 20;
  Ref<ParticleSystem> particlesLanding;
  float minDriftingSpeed = 10;
  Ref<ParticleSystem> particlesDrifting;
  Ref<ParticleSystem> particlesBoost;
  Ref<ParticleSystem> particlesInivisble;
  float rotationSmoothingOnGround = 10;
  float rotationSmoothingInAir = 5;
  float invisibleModeAlpha = 0.3f;
  // The outline the see-through car keeps, so the player still sees it on snow.
  Color invisibleRimColor{0.62f, 0.36f, 1.0f, 1.0f};

  // --- runtime
  float wheelRotation = 0;
  float wheelSpin = 0;
  float pitchModifier = 0;
  Quaternion groundRotationSmooth{1, 0, 0, 0};
  std::vector<Ref<MeshRenderer>> rederers;
  bool invisibleMode = false;
  bool isDrifting = false;
};

// Leans the body instead of steering the wheels.
class NiboBikeVisuals : public NiboCarVisuals {
 public:
  static void Reflect(FieldTable<NiboBikeVisuals>& t) { t.Base<NiboCarVisuals>(); }
  void RotateWheel(float delta) override;
};

// A drift effect that runs while its object is turned away from its first direction.
class SimpleCarParticles : public Behaviour {
 public:
  static void Reflect(FieldTable<SimpleCarParticles>& t);
  void Start() override;
  void FixedUpdate() override;
  float draftThreshold = 0.7f;
  Ref<ParticleSystem> particlesDrifting;
  Vector3 initForward{0, 0, 1};
};

// The car model of the shop and profile screens.
class NiboCarVisualUI : public Behaviour {
 public:
  static void Reflect(FieldTable<NiboCarVisualUI>& t) { t.Field("visual", &NiboCarVisualUI::visual); }
  void Show() {
    if (visual) visual->SetActive(true);
  }
  void Hide() {
    if (visual) visual->SetActive(false);
  }
  Ref<GameObject> visual;
};

// Marks the car model of the main menu.
class NiboCarVisualMainMenu : public Behaviour {};

}  // namespace vexo
