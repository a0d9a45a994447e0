/*
 * Plays the hit effect at the contact position, then takes `damage` from the Targetable on the
 * object that was touched. An object without a Targetable still gets the effect.
 */
#include "game/course/Damager.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/course/Targetable.h"

namespace vexo {

void Damager::Reflect(FieldTable<Damager>& t) {
  t.Field("damage", &Damager::damage).Field("collisionParticles", &Damager::collisionParticles);
}

void Damager::OnHit(Collider& other, const Vector3& position) {
  if (!collisionParticles) return;
  projectile::PlayHitEffect(collisionParticles, position);
  if (auto* target = other.gameObject()->GetComponent<Targetable>()) target->TakeDamage(damage);
}

}  // namespace vexo
