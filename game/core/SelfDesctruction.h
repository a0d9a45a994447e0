#pragma once
// Sends its object away `time` seconds (game time) after each activation: back
// to its pool when it is a pooled instance, otherwise destroyed. Switching the
// object off earlier (a return to the pool, say) cancels the pending step, so
// an instance is never sent back twice.
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class SelfDesctruction : public Behaviour {
 public:
  static void Reflect(FieldTable<SelfDesctruction>& t);

  void OnEnable() override;
  void OnDisable() override;

  // --- authored
  float time = 1;

 private:
  void TryDestroy();
};

}  // namespace vexo
