/*
 * While its switch is on, a car entering the trigger takes the world orientation of
 * `forwardTransform` and has its steering zeroed. Objects without a RaceCarMotion are ignored and
 * use up nothing.
 */
#include "game/course/ForceRotateFloor.h"

#include "engine/scene/GameObject.h"
#include "game/race/RaceCarMotion.h"

namespace vexo {

void ForceRotateFloor::Reflect(FieldTable<ForceRotateFloor>& t) {
  t.Base<SwitchTarget>()
      .Field("forwardTransform", &ForceRotateFloor::forwardTransform)
      .Field("useForceCount", &ForceRotateFloor::useForceCount)
      .Field("forceCount", &ForceRotateFloor::forceCount);
}

void ForceRotateFloor::Awake() { mCollider.Reset(GetComponent<Collider>()); }

void ForceRotateFloor::OnTriggerEnter(Collider& other) {
  if (!mSwitch) return;
  auto* car = other.gameObject()->GetComponent<RaceCarMotion>();
  if (!car) return;
  if (forwardTransform) car->transform()->SetEulerAngles(forwardTransform->eulerAngles());
  car->setSteering(0);
  if (useForceCount) {
    ++count;
    // The current car has already been turned when the count is tested: with forceCount 3 the
    // third entry still works and then disables the collider.
    if (count == forceCount && mCollider) mCollider->SetEnabled(false);
  }
}

void ForceRotateFloor::OnReset() {
  SwitchTarget::OnReset();
  if (useForceCount) {
    if (mCollider) mCollider->SetEnabled(true);
    count = 0;
  }
}

void ForceRotateFloor::OnStop() {
  SwitchTarget::OnStop();
  if (mCollider) mCollider->SetEnabled(false);
}

}  // namespace vexo
