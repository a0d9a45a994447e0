/*
 * Registers the projectile components under the names that scene data refers to them by.
 * ProjectileHit is abstract, so only the classes derived from it have entries.
 */
#include "game/projectile/ProjectileTypes.h"

#include "engine/scene/Reflect.h"
#include "game/projectile/LinearProjectile.h"
#include "game/projectile/ProjectileEffect.h"
#include "game/projectile/ProjectileHit.h"

namespace vexo::projectile {

void RegisterProjectileTypes() {
  RegisterComponent<LinearProjectile>("LinearProjectile");
  RegisterComponent<ProjectileEffect>("ProjectileEffect");
  RegisterComponent<ECollisionEffect>("ECollisionEffect");
  RegisterComponent<ESplashDamager>("ESplashDamager");
}

}  // namespace vexo::projectile
