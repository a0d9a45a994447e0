#pragma once
// A projectile part that blows up the car it hits, unless the car is
// invisible. The car's own obstacle count cannot see a shell: the shell goes
// back to its pool in the same step it touches the car.
#include "game/projectile/ProjectileHit.h"

namespace vexo {

class BombOnHit : public projectile::ProjectileHit {
 public:
  static void Reflect(FieldTable<BombOnHit>&) {}

 protected:
  void OnHit(Collider& other, const Vector3& position) override;
};

}  // namespace vexo
