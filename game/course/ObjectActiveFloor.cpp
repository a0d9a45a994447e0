/*
 * Entering the trigger applies two lists, one switched on and one switched off, and a reset
 * applies them the other way round. Any collider sets it off, as long as the switch is on.
 */
#include "game/course/ObjectActiveFloor.h"

namespace vexo {

void ObjectActiveFloor::Reflect(FieldTable<ObjectActiveFloor>& t) {
  t.Base<SwitchTarget>()
      .Field("activeObjects", &ObjectActiveFloor::activeObjects)
      .Field("deactiveObjects", &ObjectActiveFloor::deactiveObjects)
      .Field("switchOff", &ObjectActiveFloor::switchOff);
}

void ObjectActiveFloor::Awake() { mCollider.Reset(GetComponent<Collider>()); }

void ObjectActiveFloor::OnTriggerEnter(Collider&) {
  if (!mSwitch) return;
  if (switchOff) {
    // With the switch and the collider both off, later entries change nothing until the floor is
    // reset.
    mSwitch = false;
    if (mCollider) mCollider->SetEnabled(false);
  }
  for (const Ref<GameObject>& object : activeObjects) {
    if (object) object->SetActive(true);
  }
  // This list runs last, so an object in both lists ends up off here and on after a reset.
  for (const Ref<GameObject>& object : deactiveObjects) {
    if (object) object->SetActive(false);
  }
}

void ObjectActiveFloor::OnReset() {
  SwitchTarget::OnReset();
  if (mCollider) mCollider->SetEnabled(true);
  for (const Ref<GameObject>& object : activeObjects) {
    if (object) object->SetActive(false);
  }
  for (const Ref<GameObject>& object : deactiveObjects) {
    if (object) object->SetActive(true);
  }
}

void ObjectActiveFloor::OnStop() {
  SwitchTarget::OnStop();
  if (mCollider) mCollider->SetEnabled(false);
}

}  // namespace vexo
