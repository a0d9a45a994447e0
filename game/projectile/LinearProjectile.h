#pragma once
// A projectile that flies straight along its forward axis at `acceleration`
// world units per second once fired (0 leaves it standing). `startSpeed`
// only scales the fire vector that sets its heading.
#include "engine/scene/Reflect.h"
#include "game/projectile/IProjectile.h"

namespace vexo::projectile {

class LinearProjectile : public Behaviour, public IProjectile {
 public:
  static void Reflect(FieldTable<LinearProjectile>& t);

  EventToken AddFiredListener(std::function<void()> listener) override;
  void RemoveFiredListener(EventToken token) override;
  void FireAtVelocity(const Vector3& startPoint, const Vector3& fireVelocity) override;
  void FireAtPoint(const Vector3& startPoint, const Vector3& targetPoint) override;
  void FireInDirection(const Vector3& startPoint, const Vector3& fireVector) override;
  void Update() override;
  // Faces along `firingVector` and raises `fired`.
  virtual void Fire(const Vector3& firingVector);

  // --- authored
  float acceleration = 0;
  float startSpeed = 0;

  // --- runtime
  Event<> fired;
  bool isFired = false;  // set by the first Fire and kept
};

}  // namespace vexo::projectile
