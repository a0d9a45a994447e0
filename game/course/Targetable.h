#pragma once
// Integer health that can be shot down. Death happens only through
// TakeDamage: it raises OnDied once and gives the object back (to its pool,
// or switched off). Setting currentHealth or ChangeHealth never kills.
#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "game/race/ResetObject.h"

namespace vexo {

class Targetable : public ResetObject {
 public:
  static void Reflect(FieldTable<Targetable>& t) { t.Field("maxHealth", &Targetable::maxHealth); }

  void Start() override { InitHealth(); }
  void OnReset() override { InitHealth(); }
  void OnStop() override {}
  // Full health; raises nothing.
  virtual void InitHealth() { currentHealth = maxHealth; }
  // False (and nothing changes) when already dead.
  bool TakeDamage(int damage);
  // Adds `healthIncrement` and raises OnChangeHealth with it.
  void ChangeHealth(int healthIncrement);
  virtual void Death();

  bool isDead() const { return currentHealth <= 0; }

  // --- authored
  int maxHealth = 0;

  // --- runtime
  int currentHealth = 0;  // may go below 0
  Event<> OnDied;
  Event<int> OnChangeHealth;  // the signed increment
};

}  // namespace vexo
