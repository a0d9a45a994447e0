#pragma once
// Switches its object off `time` seconds (game time) after each activation;
// switching it off earlier cancels the pending step.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class SelfDisable : public Behaviour {
 public:
  static void Reflect(FieldTable<SelfDisable>& t);

  void OnEnable() override;
  void OnDisable() override;

  // --- authored
  float time = 1;

 private:
  void TryDestroy();
};

}  // namespace vexo
