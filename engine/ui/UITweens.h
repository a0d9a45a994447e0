#pragma once
// Tween shortcuts for UI values (engine/tween stays free of the UI).
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace vexo::Tweens {

Tween Fade(CanvasGroup* group, float endAlpha, float duration);
Tween Fade(Graphic* graphic, float endAlpha, float duration);
Tween FillAmount(Image* image, float end, float duration);
Tween AnchorPos(RectTransform* rt, Vector2 end, float duration);
Tween AnchorPosX(RectTransform* rt, float end, float duration);
Tween AnchorPosY(RectTransform* rt, float end, float duration);
Tween SizeDelta(RectTransform* rt, Vector2 end, float duration);
Tween ColorTo(Graphic* graphic, Color end, float duration);

}  // namespace vexo::Tweens
