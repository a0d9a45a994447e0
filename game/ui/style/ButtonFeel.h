#pragma once
// Makes a button answer the finger: it grows a little under the mouse and
// sinks while pressed, easing on real time so it also works while the game is
// paused. Put it next to the Button (or any Selectable); the colours of the
// states stay the Selectable's own tint.
#include "engine/scene/Reflect.h"
#include "engine/ui/Selectable.h"

namespace vexo {

class ButtonFeel : public Behaviour {
 public:
  static void Reflect(FieldTable<ButtonFeel>& t);

  void Awake() override;
  void OnDisable() override;
  void Update() override;
  // The scale the button is easing to now.
  float TargetScale() const;

  // --- authored
  float hoverScale = 1.04f;
  float pressedScale = 0.93f;
  float speed = 18;  // how fast the scale follows, per second

 private:
  Ref<Selectable> selectable_;
  float scale_ = 1;
};

}  // namespace vexo
