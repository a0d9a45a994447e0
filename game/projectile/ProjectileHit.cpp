/*
 * Ends a projectile's flight on its first trigger contact and plays the hit effects. The component
 * that gets the contact first acts for its siblings too: it marks them, runs each OnHit with one
 * shared position, then pools the object. OnEnable clears the mark, so a reused projectile can hit
 * again.
 */
#include "game/projectile/ProjectileHit.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Poolable.h"

namespace vexo::projectile {

void ProjectileHit::OnEnable() { handled_ = false; }

void ProjectileHit::OnTriggerEnter(Collider& other) {
  if (handled_) return;
  const Vector3 position = transform()->position();
  const std::vector<ProjectileHit*> parts = gameObject()->GetComponents<ProjectileHit>();
  // All siblings are marked before the first OnHit runs, so a contact raised from inside a hit is
  // ignored as well.
  for (ProjectileHit* part : parts) part->handled_ = true;
  for (ProjectileHit* part : parts) part->OnHit(other, position);
  Poolable::TryPool(gameObject(), false);
}

void PlayHitEffect(const PoolTemplate& effect, const Vector3& position) {
  if (!effect) return;
  GameObject* instance = Poolable::TryGetPoolable(effect);
  if (!instance) return;
  instance->transform()->SetPosition(position);
  if (auto* particles = instance->GetComponentInChildren<ParticleSystem>()) particles->Play();
}

void ECollisionEffect::Reflect(FieldTable<ECollisionEffect>& t) {
  t.Field("collisionParticles", &ECollisionEffect::collisionParticles);
}

void ECollisionEffect::OnHit(Collider&, const Vector3& position) { PlayHitEffect(collisionParticles, position); }

void ESplashDamager::Reflect(FieldTable<ESplashDamager>& t) { t.Base<ECollisionEffect>(); }

}  // namespace vexo::projectile
