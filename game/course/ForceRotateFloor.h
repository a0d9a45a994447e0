#pragma once
// A floor that snaps the car's heading to an authored orientation and drops
// the steering, optionally wearing out after a number of uses.
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "game/course/SwitchTarget.h"

namespace vexo {

class ForceRotateFloor : public SwitchTarget {
 public:
  static void Reflect(FieldTable<ForceRotateFloor>& t);

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnReset() override;
  void OnStop() override;

  // --- authored
  Ref<Transform> forwardTransform;
  bool useForceCount = false;
  int forceCount = 1;  // 0 or less: never wears out

  // --- runtime
  Ref<Collider> mCollider;
  int count = 0;
};

}  // namespace vexo
