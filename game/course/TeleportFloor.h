#pragma once
// A portal: whatever enters is put at the target (rotation kept); the car can
// also be brought to rest. A blink effect from its pool marks the arrival,
// and a counted portal closes after its uses until the section is reset.
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "game/core/PoolTemplate.h"
#include "game/course/SFXObject.h"
#include "game/course/SwitchTarget.h"

namespace vexo {

class TeleportFloor : public SwitchTarget {
 public:
  static void Reflect(FieldTable<TeleportFloor>& t);

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnReset() override;
  void OnStop() override;

  // --- authored
  Ref<Transform> targetTransform;
  Ref<ParticleSystem> portalParticle;
  PoolTemplate blinkEffect;  // a Poolable with a particle emitter, played at the arrival point
  bool initalizeVelocity = false;
  bool usePortalCount = false;
  int portalCount = 1;  // 0 or less closes after the first use
  Ref<SFXObject> sfxSource;

  // --- runtime
  Ref<Collider> mCollider;
  int count = 0;
};

}  // namespace vexo
