/*
 * Turns its targets on when any collider enters, then disables its own collider so that it fires
 * once; OnReset enables the collider again, and OnStop leaves it disabled.
 */
#include "game/course/SwitchObject.h"

namespace vexo {

void SwitchObject::Reflect(FieldTable<SwitchObject>& t) { t.Field("targets", &SwitchObject::targets); }

void SwitchObject::Awake() { mCollider.Reset(GetComponent<Collider>()); }

void SwitchObject::OnTriggerEnter(Collider&) {
  for (const Ref<SwitchTarget>& target : targets) {
    if (target) target->SetSwitch(true);
  }
  if (mCollider) mCollider->SetEnabled(false);
}

void SwitchObject::OnReset() {
  if (mCollider) mCollider->SetEnabled(true);
}

void SwitchObject::OnStop() {
  if (mCollider) mCollider->SetEnabled(false);
}

}  // namespace vexo
