/*
 * Remembers the car that entered the trigger and announces gain and loss; the target is updated
 * before each event, so listeners already see the new state.
 */
#include "game/course/Targetter.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace vexo {

void Targetter::OnTriggerEnter(Collider& other) {
  auto* car = other.gameObject()->GetComponent<RaceCarMotion>();
  if (!car) return;
  target.Reset(car);
  acquiredTarget.Invoke(car);
}

void Targetter::OnTriggerExit(Collider&) {
  target.Reset();
  lostTarget.Invoke();
}

}  // namespace vexo
