/*
 * Subtracts damage from health and runs Death on the hit that brings it to 0 or below.
 */
#include "game/course/Targetable.h"

#include "engine/scene/GameObject.h"
#include "game/core/Poolable.h"

namespace vexo {

bool Targetable::TakeDamage(int damage) {
  if (isDead()) return false;
  // Health is not clamped: 5 damage on 3 health leaves -2 and reports -5.
  ChangeHealth(-damage);
  if (isDead()) Death();
  return true;
}

void Targetable::ChangeHealth(int healthIncrement) {
  currentHealth += healthIncrement;
  OnChangeHealth.Invoke(healthIncrement);
}

void Targetable::Death() {
  // Listeners run before the object is handed back.
  OnDied.Invoke();
  Poolable::TryPool(gameObject(), false);
}

}  // namespace vexo
