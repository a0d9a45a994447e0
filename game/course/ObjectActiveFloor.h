#pragma once
// A floor that switches scene objects on and off when anything reaches it;
// with switchOff it does so once and then turns its own switch off.
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/course/SwitchTarget.h"

namespace vexo {

class ObjectActiveFloor : public SwitchTarget {
 public:
  static void Reflect(FieldTable<ObjectActiveFloor>& t);

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  // Also undoes the switching: activeObjects off, deactiveObjects on.
  void OnReset() override;
  void OnStop() override;

  // --- authored
  std::vector<Ref<GameObject>> activeObjects;
  std::vector<Ref<GameObject>> deactiveObjects;
  bool switchOff = false;

  // --- runtime
  Ref<Collider> mCollider;
};

}  // namespace vexo
