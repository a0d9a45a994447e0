#pragma once
// An arrow button whose little nudge animation can be replayed (the stage
// select's arrows nudge when the other end of the catalogue comes into reach).
#include "engine/scene/Reflect.h"
#include "engine/tween/Tween.h"

namespace vexo {

class SelectionButton : public Behaviour {
 public:
  static void Reflect(FieldTable<SelectionButton>& t);
  // Stops the animation and plays it again from the start.
  void RePlay();
  bool playing() const { return mAnimation.IsActive(); }

  // --- authored
  float punch = 0.18f;     // scale added at the top of the nudge
  float duration = 0.35f;  // seconds

 private:
  Tween mAnimation;
};

}  // namespace vexo
