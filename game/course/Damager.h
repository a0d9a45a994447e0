#pragma once
// Deals `damage` to the target a projectile (or other hazard) touches, where
// it plays its hit effect. Without a hit effect it deals nothing. The damage
// lands before the projectile goes back to its pool.
#include "engine/scene/Reflect.h"
#include "game/core/PoolTemplate.h"
#include "game/projectile/ProjectileHit.h"

namespace vexo {

class Damager : public projectile::ProjectileHit {
 public:
  static void Reflect(FieldTable<Damager>& t);

  // --- authored
  int damage = 1;
  PoolTemplate collisionParticles;  // a particle emitter template

 protected:
  void OnHit(Collider& other, const Vector3& position) override;
};

}  // namespace vexo
