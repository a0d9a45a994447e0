#pragma once
// A booster pad: every entry of the car while switched on hands it a timed
// speed multiplier and a push along the pad's own forward and up axes.
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "game/course/SFXObject.h"
#include "game/course/SwitchTarget.h"

namespace vexo {

class BoosterFloor : public SwitchTarget {
 public:
  static void Reflect(FieldTable<BoosterFloor>& t);

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnStop() override;

  // --- authored
  float boosterDuration = 3;
  float boostMultiplier = 1;
  float quickBoostAddend = 0;  // push length along the pad's forward axis
  float jumpBoostAddend = 0;   // push length along the pad's up axis
  Ref<SFXObject> sfxSource;

  // --- runtime
  Ref<Collider> mCollider;
};

}  // namespace vexo
