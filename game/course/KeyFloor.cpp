#include "game/course/KeyFloor.h"

#include "engine/scene/GameObject.h"

namespace vexo {

void KeyFloor::Reflect(FieldTable<KeyFloor>& t) {
  t.Field("visualsFloor", &KeyFloor::visualsFloor)
      .Field("keyParticle", &KeyFloor::keyParticle)
      .Field("toggleYPosition", &KeyFloor::toggleYPosition)
      .Field("sfxSource", &KeyFloor::sfxSource);
}

void KeyFloor::Awake() { mCollider.Reset(GetComponent<Collider>()); }

void KeyFloor::OnTriggerEnter(Collider&) {
  Toggle();
  if (mCollider) mCollider->SetEnabled(false);
}

void KeyFloor::Toggle() {
  toggle = !toggle;
  if (keyParticle) keyParticle->gameObject()->SetActive(false);
  // From the rest position (where the plate stood before its first take): a
  // plate raised before a reset does not climb again.
  if (visualsFloor) {
    if (!restPosition_) restPosition_ = visualsFloor->position();
    visualsFloor->SetPosition(*restPosition_ + Vec3::up * toggleYPosition);
  }
  if (sfxSource) sfxSource->PlaySound();
}

void KeyFloor::OnReset() {
  toggle = false;
  if (mCollider) mCollider->SetEnabled(true);
}

void KeyFloor::OnStop() {
  if (mCollider) mCollider->SetEnabled(false);
}

}  // namespace vexo
