#pragma once
// The player's car as the level manager and the checkpoints see it: a
// component on the root of the cloned car template (the car's explosion body).
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace vexo {

class Transform;

class RaceCar : public Behaviour {
 public:
  // Raised once per explosion.
  Event<> OnExplode;
  // Whether the last explosion was a fall off the course (below the stage's
  // kill height) rather than a blast; the game-over screen says which.
  virtual bool LastExplosionWasFall() const { return false; }

  // First set-up after cloning (the car visuals' initalize).
  virtual void initalize() {}
  // The checkpoint the car returns to (position, and rotation as heading).
  virtual void SetSpawnPoint(Transform* spawnPoint) = 0;
  // Where the car waits, hidden, while the course is restored.
  virtual void SetTempRestorePosition(const Vector3& position) = 0;
  // Places the car's controller (the physics sphere).
  virtual void PlaceController(const Vector3& position, const Quaternion& rotation) = 0;
  // Gathers the parts and parks the car, hidden, at the holding position.
  virtual void restore() = 0;
  // Shows the car at the spawn point.
  virtual void TransportToRestorePosition() = 0;
  // The transform the camera follows (the controller's).
  virtual Transform* FollowTarget() = 0;
};

}  // namespace vexo
