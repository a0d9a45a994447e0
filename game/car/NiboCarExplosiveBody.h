#pragma once
// Blows the player's car apart into loose parts and puts it back together.
// The car tree: root (NiboCarVisuals, NiboCarExplosiveBody) with the physics
// sphere (NiboCarController), the `visuals` model and the `partsContainer`
// below it.
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/core/ExplosionParts.h"
#include "game/race/RaceCar.h"

namespace vexo {

class NiboCarController;

// The race sees the car through this component (RaceCar, from the race
// contract that the car and the stage both build on).
class NiboCarExplosiveBody : public RaceCar {
 public:
  static void Reflect(FieldTable<NiboCarExplosiveBody>& t);
  void Start() override;

  // True once blown up, and whenever a stage exists that is not in Play: the
  // car can only blow up while a race runs.
  bool hasExploded() const;
  // `fell`: the car fell off the course (below the kill height).
  void explode(bool fell = false);
  bool LastExplosionWasFall() const override { return fell_; }
  // Gathers the parts and parks the hidden car at the holding position.
  void restore() override;
  // Shows the car again at the spawn point.
  void TransportToRestorePosition() override;
  void SetSpawnPoint(Transform* point) override { spawnPoint.Reset(point); }
  void SetTempRestorePosition(const Vector3& p) override { tempRestorePosition = p; }
  // The car visuals on this object take the freshly cloned car.
  void initalize() override;
  // Moves the physics sphere, at rest, to the pose.
  void PlaceController(const Vector3& position, const Quaternion& rotation) override;
  Transform* FollowTarget() override;

  // --- authored
  Ref<NiboCarController> carController;
  Ref<GameObject> visuals;
  Ref<GameObject> partsContainer;
  float explosionForce = 30;
  float explosionTorque = 30;
  // Played from the start where the car blew up: the flash, the fireball, the smoke.
  std::vector<Ref<ParticleSystem>> blastEffects;

  // --- runtime
  std::vector<OriginalPosition> originalPositions;
  std::vector<Ref<Rigidbody>> carParts;
  bool exploded = false;
  Ref<Transform> spawnPoint;
  Vector3 tempRestorePosition{0};
  // OnExplode (from RaceCar) is raised once per explosion.

 private:
  bool started_ = false;
  bool fell_ = false;
  void Prepare();
};

}  // namespace vexo
