/*
 * Explodes a target that enters the volume and starts a timed routine for it.
 */
#include "game/car/SimpleBombTrigger.h"

#include "engine/physics/Collider.h"

namespace vexo {

void SimpleBombTrigger::OnTriggerEnter(Collider& other) {
  auto* target = other.gameObject()->GetComponentInParent<BombTriggerTarget>();
  // An already exploded target must not start a second routine.
  if (!target || target->hasExploded()) return;
  target->explode();
  StartRoutine(HideAndRestore(Ref<Component>(dynamic_cast<Component*>(target))));
}

Routine SimpleBombTrigger::HideAndRestore(Ref<Component> body) {
  co_await WaitForSeconds(8);
  // The object may be gone after a wait, so the reference is tested each time.
  if (!body) co_return;
  body->gameObject()->SetActive(false);
  co_await WaitForSeconds(5);
  if (!body) co_return;
  body->gameObject()->SetActive(true);
  if (auto* target = dynamic_cast<BombTriggerTarget*>(body.get())) target->restore();
}

}  // namespace vexo
