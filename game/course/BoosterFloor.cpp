/*
 * An entry counts only if the collider's own object carries a RaceCarMotion. The car then receives
 * duration, multiplier and push in one call, followed by the sound if one is authored.
 */
#include "game/course/BoosterFloor.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/race/RaceCarMotion.h"

namespace vexo {

void BoosterFloor::Reflect(FieldTable<BoosterFloor>& t) {
  t.Base<SwitchTarget>()
      .Field("boosterDuration", &BoosterFloor::boosterDuration)
      .Field("boostMultiplier", &BoosterFloor::boostMultiplier)
      .Field("quickBoostAddend", &BoosterFloor::quickBoostAddend)
      .Field("jumpBoostAddend", &BoosterFloor::jumpBoostAddend)
      .Field("sfxSource", &BoosterFloor::sfxSource);
}

void BoosterFloor::Awake() { mCollider.Reset(GetComponent<Collider>()); }

void BoosterFloor::OnTriggerEnter(Collider& other) {
  if (!mSwitch) return;
  auto* car = other.gameObject()->GetComponent<RaceCarMotion>();
  if (!car) return;
  // The axes turn with the pad, so tilting it tilts the push; on a level pad, addends 10 and 4
  // push 10 ahead and 4 up.
  const Vector3 push = transform()->forward() * quickBoostAddend + transform()->up() * jumpBoostAddend;
  car->OnBooster(boosterDuration, boostMultiplier, push);
  if (sfxSource) sfxSource->PlaySound();
}

void BoosterFloor::OnStop() {
  SwitchTarget::OnStop();
  if (mCollider) mCollider->SetEnabled(false);
}

}  // namespace vexo
