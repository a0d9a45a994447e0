#pragma once
// A switch plate: the first thing to touch it turns every target on, then it
// stays inert until its section is reset.
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "game/course/SwitchTarget.h"
#include "game/race/ResetObject.h"

namespace vexo {

class SwitchObject : public ResetObject {
 public:
  static void Reflect(FieldTable<SwitchObject>& t);

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  // Armed again; the targets reset themselves.
  void OnReset() override;
  void OnStop() override;

  // --- authored
  std::vector<Ref<SwitchTarget>> targets;

  // --- runtime
  Ref<Collider> mCollider;
};

}  // namespace vexo
