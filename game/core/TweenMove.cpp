/*
 * Slides start from the anchored position read at call time and hand the library a tween on the
 * same RectTransform. Where the object has no RectTransform, the moves do nothing.
 */
#include "game/core/TweenMove.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UITweens.h"

namespace vexo {

void TweenMove::Awake() { rect_.Reset(GetComponent<RectTransform>()); }

RectTransform* TweenMove::Rect() {
  // Callers may reach a panel before its object first woke (an inactive page).
  if (!rect_) rect_.Reset(GetComponent<RectTransform>());
  return rect_.get();
}

void TweenMove::KillTweens() {
  Tweens::Kill(Rect());
  Tweens::Kill(gameObject());
}

void TweenMove::SetAnchoredPosition(Vector2 pos) {
  if (RectTransform* rt = Rect()) rt->SetAnchoredPosition(pos);
}

void TweenMove::MoveOffsetTween(Vector2 offset, float duration, bool killTween) {
  RectTransform* rt = Rect();
  if (!rt) return;
  if (killTween) KillTweens();
  Tweens::AnchorPos(rt, rt->anchoredPosition() + offset, duration);
}

void TweenMove::ReturnMoveTween(Vector2 rectOffset, float duration, bool killTween) {
  RectTransform* rt = Rect();
  if (!rt) return;
  if (killTween) KillTweens();
  // Read after the kill, so a slide cut short at 40 on its way to 100 makes 40 the place to come
  // back to, not 100.
  const Vector2 home = rt->anchoredPosition();
  rt->SetAnchoredPosition(home + rectOffset);
  Tweens::AnchorPos(rt, home, duration);
}

}  // namespace vexo
