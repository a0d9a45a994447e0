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
  if (visualsFloor) visualsFloor->SetPosition(visualsFloor->position() + Vec3::up * toggleYPosition);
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
