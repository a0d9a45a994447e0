#pragma once
// The end of a projectile's flight: on its first trigger contact every hit
// component on the projectile plays its part (effects, damage) at the point
// where the projectile was, and then the projectile goes back to its pool
// once. A second contact in the same physics step, or a sibling hit
// component receiving the same contact, finds the hit already handled.
#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"
#include "game/core/PoolTemplate.h"

namespace vexo::projectile {

class ProjectileHit : public Behaviour {
 public:
  void OnEnable() override;
  void OnTriggerEnter(Collider& other) final;

 protected:
  // This component's part of a hit; `position` is the projectile's world
  // position at the contact. The projectile is still out of its pool here.
  virtual void OnHit(Collider& other, const Vector3& position) = 0;

 private:
  bool handled_ = false;
};

// Plays a hit effect where the projectile was.
class ECollisionEffect : public ProjectileHit {
 public:
  static void Reflect(FieldTable<ECollisionEffect>& t);

  // --- authored
  PoolTemplate collisionParticles;  // a particle emitter template

 protected:
  void OnHit(Collider& other, const Vector3& position) override;
};

// The same, under the name the splash projectiles carry.
class ESplashDamager : public ECollisionEffect {
 public:
  static void Reflect(FieldTable<ESplashDamager>& t);
};

// Takes an instance of `effect` and plays its particle emitter at `position`.
void PlayHitEffect(const PoolTemplate& effect, const Vector3& position);

}  // namespace vexo::projectile
