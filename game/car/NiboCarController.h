#pragma once
// The player's car: a sphere whose velocity is written every physics step.
//
// Physically the car is one rigid body with a sphere collider, engine gravity
// off and every rotation frozen. Each step probes the ground, reads the
// surface record under the car, applies throttle, steering, frictions, slope,
// its own gravity and any boost, and writes the body's velocity. The model
// that makes the sphere look like a car (NiboCarVisuals) and the engine sound
// read the fields below.
//
// Tick order matters: the driving page's Update must run before this one so
// that the ice and blocked-ice overrides of UpdateInput reach the next physics
// step (see CarExecutionOrder).
#include <optional>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Layers.h"
#include "game/car/NiboCarSurfaceParameters.h"
#include "game/core/SyncBounds.h"
#include "game/race/RaceCarMotion.h"

namespace vexo {

enum class GRAVITY_MODE { AlwaysDown = 0, TowardsGround = 1 };
VEXO_ENUM(GRAVITY_MODE, {GRAVITY_MODE::AlwaysDown, "AlwaysDown"}, {GRAVITY_MODE::TowardsGround, "TowardsGround"})

// Per-type tick priorities of the car (lower runs first).
namespace CarExecutionOrder {
inline constexpr int Input = -200;       // NiboCarMobileInput, NiboCarStandardInput
inline constexpr int Controller = -100;  // NiboCarController
}  // namespace CarExecutionOrder

class NiboCarExplosiveBody;

class NiboCarController : public RaceCarMotion {
 public:
  static void Reflect(FieldTable<NiboCarController>& t);
  NiboCarController();

  static constexpr float GroundCheckDistanceDelta = 0.1f;
  static constexpr float GroundCheckSkinWidthDelta = 0.05f;
  // The wall contact: share of the speed a wall stops that it also scrapes
  // off along it (times sideFriction), how fast it turns a nose that points
  // into it (degrees/s), and below which sideways share of the nose a hit
  // counts as square on (no way to turn).
  static constexpr float kWallScrape = 0.1f;
  static constexpr float kWallTurnRate = 360;
  static constexpr float kSquareHit = 0.02f;

  // --- engine callbacks
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override {}
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionStay(const Collision& collision) override;

  virtual void UpdateInput();
  virtual bool CheckBodyOnExplosionSurface() const;
  virtual void MoveRotation(float steering, float deltaTime);

  // --- operations (RaceCarMotion: what course elements and skills do to the car)
  void setMotor(float value) override { inputMotor = value; }
  void setSteering(float value) override { inputSteering = value; }
  void OnBooster(float duration, float speedMultiply) override;
  void OnBooster(float duration, float speedMultiply, const Vector3& addend) override;
  void StopBooster() override;
  void OnInvisible(float duration) override { invisibleCount = duration; }
  void StopInvisible() override;
  void clearVelocity() override;
  void ResetController() override;
  void Bomb() override;
  // Bomb, for a car that fell off the course (the kill height's call).
  void Fall();
  bool CanMove() const { return canMove; }
  void SetCanMove(bool value) { canMove = value; }

  // --- read-outs
  Rigidbody* getBody();
  Bounds getBounds() const;
  bool isGrounded() const override { return onGround; }
  bool HitSurfaceInFrame() const { return hitSurface; }
  // The record of the last step's ground (a default one before the first step).
  const NiboCarSurfaceParameters& getSurfaceParameters() const;
  SurfaceType getSurfaceType() const override;
  float getForwardVelocity() const { return forwardVelocity; }
  float getLateralVelocity() const { return rightVelocity; }
  float getGroundVelocity() const override { return groundVelocity; }
  float CornerSpeed(float radius) const override;
  float getForwardVelocityDelta() const;
  float getGroundVelocityDelta() const;
  float getLocalSpeed() const;
  float getMaxSpeed() const;
  float getMaxAcceleration() const;
  float getVelocityDirection() const;
  float getMotor() const { return inputMotor; }
  float getSteering() const { return inputSteering; }
  float getMotorDirection() const;
  bool isBraking() const;
  float getSlopeDelta() const { return slopeDelta; }
  Quaternion getGroundRotation() const { return groundRotation; }
  Vector3 getGravityDirection() const { return gravityDirection; }
  Vector3 getBodyPosition() const;
  Quaternion getBodyRotation() const;
  Vector3 getGroundPosition() const;
  float getBoostMultiplier() const { return boostMultiplier; }
  float getInvisibleCount() const { return invisibleCount; }
  bool IsInvisible() const override { return invisibleCount > 0; }
  bool hasHitGround(float minDownwardVelocity) const { return hitGround && minDownwardVelocity <= hitGroundForce; }
  bool isHittingSide() const { return hitSideStay; }
  bool hasHitSide(float minForce) const { return hitSide && minForce <= hitSideForce; }
  Vector3 getSideHitPosition() const { return hitSidePosition; }
  float getSideHitForce() const { return hitSideForce; }
  float getGroundHitForce() const { return hitGroundForce; }

  // --- authored tuning
  float colliderRadius = 2;
  Vector3 colliderLocalPosition{0};
  float bodyMass = 1;
  GRAVITY_MODE gravityMode = GRAVITY_MODE::TowardsGround;
  float gravityVelocity = 80;
  float maxGravity = 50;
  float maxSlopeAngle = 50;
  float sideFriction = 1;
  LayerMask collidableLayers;
  AnimationCurve accelerationCurve;
  float maxAccelerationForward = 100;
  float maxSpeedForward = 40;
  float maxAccelerationReverse = 50;
  float maxSpeedReverse = 20;
  float brakeStrength = 200;
  float slopeFriction = 1;
  float maxSteering = 200;
  float steeringMultiplierInAir = 0.25f;
  AnimationCurve steeringBySpeed;
  float forwardFriction = 40;
  float lateralFriction = 80;

  // --- runtime state that the visuals, the sound, the speed panel and the
  // tests read (or, in tests, set up) directly
  Ref<Rigidbody> body;
  Ref<SphereCollider> sphereCollider;
  bool onGround = false;
  Vector3 crossUp{0, 1, 0};
  Vector3 crossRight{-1, 0, 0};
  float hitSideForce = 0;
  bool hitSideStay = false;
  float groundVelocity = 0;
  float forwardVelocity = 0;
  float rightVelocity = 0;
  float inputSteering = 0;
  float inputMotor = 0;
  Quaternion groundRotation{1, 0, 0, 0};
  bool hitSurface = false;
  int enteredObstacle = 0;
  int bombFloorCount = 3;
  float boostMultiplier = 1;
  Vector3 boostAddend{0};
  float boostCount = 0;
  float invisibleCount = 0;
  std::optional<SyncBounds> mBounds;

 private:
  void ConfigureBody();
  // The steps of FixedUpdate, in the order it runs them (c and r: the
  // collider's world centre and radius).
  void ProbeGround(const Vector3& c, float r);
  bool BlowsUpThisStep();
  void RefineGroundNormal(const Vector3& c, float r);
  void ReadGroundFrame(const Vector3& v);
  void Drive(Vector3& v, float dt) const;
  void AddGravityOrPush(Vector3& v, float dt) const;
  void SlideAlongWall(Vector3& v, float dt);
  float Acceleration(float accelerationMultiplier, float speedMultiplier) const;
  // Drops obstacle volumes that left the simulation while the car was inside
  // (deactivated, disabled or destroyed): they never report a leave.
  void ForgetVanishedObstacles();
  void ClearContactReport();
  void BlowUp(bool fell);
  void ReportContact(const Collision& collision, bool entered);

  Vector3 crossForward{0, 0, 1};
  // Contact report, filled from the physics contacts after each step and
  // cleared at the end of the next one (hitSideForce and hitSideStay above).
  bool hitSide = false;
  Vector3 hitSidePosition{0};
  Vector3 hitSideNormal_{0};  // of the strongest side contact, out of the wall
  bool hitGround = false;
  float hitGroundForce = 0;
  Vector3 gravityDirection{0, -1, 0};
  std::shared_ptr<PhysicMaterial> customPhysicMaterial;
  std::optional<NiboCarSurfaceParameters> surfaceParameters;
  float slopeDelta = 0;
  int bombFloorCheckFrame = 3;
  bool canMove = true;
  std::vector<Ref<Collider>> obstacleVolumes_;
};

}  // namespace vexo
