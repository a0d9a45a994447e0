#pragma once
// A trigger volume that blows up the explosive obstacles entering it, hides
// each one 8 seconds later and brings it back restored 5 seconds after that.
#include "engine/scene/Reflect.h"
#include "game/race/BombTriggerTarget.h"

namespace vexo {

class SimpleBombTrigger : public Behaviour {
 public:
  static void Reflect(FieldTable<SimpleBombTrigger>&) {}
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine HideAndRestore(Ref<Component> body);
};

}  // namespace vexo
