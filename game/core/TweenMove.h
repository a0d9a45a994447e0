#pragma once
// Slides a UI element by tweening its anchored position (the stage's wallet
// panel, the main menu's entries). Tweens run on scaled time with the
// tweening library's default easing.
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace vexo {

class TweenMove : public Behaviour {
 public:
  void Awake() override;

  // Puts the element at `pos` at once.
  void SetAnchoredPosition(Vector2 pos);
  // Slides from where the element is by `offset`. With `killTween` the
  // element's running tweens stop first, where they are.
  void MoveOffsetTween(Vector2 offset, float duration, bool killTween);
  // Jumps by `rectOffset` and slides back to where the element was.
  void ReturnMoveTween(Vector2 rectOffset, float duration, bool killTween);

  // Stops the element's running tweens where they are.
  void KillTweens();

  RectTransform* rect() const { return rect_.get(); }

 private:
  RectTransform* Rect();

  Ref<RectTransform> rect_;
};

}  // namespace vexo
