/*
 * While enabled, it listens to its target's health changes and death. Health changes advance
 * through `phaseArray` in order, and death switches on a separate list.
 */
#include "game/course/PhaseSwitch.h"

#include "game/course/SwitchTarget.h"
#include "game/course/Targetable.h"

namespace vexo {

void PhaseSwitch::Reflect(FieldTable<PhaseSwitch>& t) {
  t.Field("phaseArray", &PhaseSwitch::phaseArray)
      .Field("deathEvents", &PhaseSwitch::deathEvents)
      .Field("targetable", &PhaseSwitch::targetable);
}

void PhaseSwitch::OnEnable() {
  if (!targetable) return;
  // Kept so that OnDisable unsubscribes from this target even if `targetable` changes meanwhile.
  subscribed_ = targetable;
  changeToken_ = targetable->OnChangeHealth.Subscribe(this, [this](int increment) { UpdatePhase(increment); });
  diedToken_ = targetable->OnDied.Subscribe(this, [this] { DeathEvent(); });
}

void PhaseSwitch::OnDisable() {
  if (Targetable* target = subscribed_.get()) {
    target->OnChangeHealth.Unsubscribe(changeToken_);
    target->OnDied.Unsubscribe(diedToken_);
  }
  subscribed_.Reset();
}

void PhaseSwitch::UpdatePhase(int) {
  if (!targetable || targetable->isDead() || IsLastPhase()) return;
  const Phase& next = phaseArray[size_t(currentPhase + 1)];
  // With thresholds 5 and 3, a drop from 8 to 2 starts only the first phase; the second waits for
  // the next change, even a gain.
  if (next.targetHealth < targetable->currentHealth) return;
  currentPhase += 1;
  for (const Ref<SwitchTarget>& target : next.targets) {
    if (target) target->SetSwitch(true);
  }
}

void PhaseSwitch::DeathEvent() {
  for (const Ref<SwitchTarget>& target : deathEvents) {
    if (target) target->SetSwitch(true);
  }
}

}  // namespace vexo
