/*
 * Each shortcut hands To a getter and a setter for one UI value, along with the end value, the
 * duration and the object itself. The lambdas capture bare pointers, and changes go through the
 * setters rather than straight into the fields.
 */
#include "engine/ui/UITweens.h"

namespace vexo::Tweens {

Tween Fade(CanvasGroup* g, float end, float d) {
  return To([g] { return g->alpha; }, [g](float a) { g->SetAlpha(a); }, end, d, g);
}
Tween Fade(Graphic* g, float end, float d) {
  // The setter rereads the colour at each step and replaces only alpha, so red, green and blue can
  // change meanwhile.
  return To([g] { return g->color.a; },
            [g](float a) {
              Color c = g->color;
              c.a = a;
              g->SetColor(c);
            },
            end, d, g);
}
Tween FillAmount(Image* img, float end, float d) {
  return To([img] { return img->fillAmount; }, [img](float f) { img->SetFillAmount(f); }, end, d, img);
}
Tween AnchorPos(RectTransform* rt, Vector2 end, float d) {
  return To([rt] { return rt->anchoredPosition(); }, [rt](Vector2 p) { rt->SetAnchoredPosition(p); }, end, d, rt);
}
Tween AnchorPosX(RectTransform* rt, float end, float d) {
  // The other axis is read afresh at each step, so an X and a Y tween can run together.
  return To([rt] { return rt->anchoredPosition().x; },
            [rt](float x) { rt->SetAnchoredPosition({x, rt->anchoredPosition().y}); }, end, d, rt);
}
Tween AnchorPosY(RectTransform* rt, float end, float d) {
  return To([rt] { return rt->anchoredPosition().y; },
            [rt](float y) { rt->SetAnchoredPosition({rt->anchoredPosition().x, y}); }, end, d, rt);
}
Tween SizeDelta(RectTransform* rt, Vector2 end, float d) {
  return To([rt] { return rt->sizeDelta(); }, [rt](Vector2 s) { rt->SetSizeDelta(s); }, end, d, rt);
}
Tween ColorTo(Graphic* g, Color end, float d) {
  // Shared because the getter writes the starting colour and the setter, a separate lambda, reads
  // it.
  auto start = std::make_shared<Color>();
  // Colours blend through a 0..1 fraction so that one tween covers all four channels.
  auto t = To([g, start] {
                *start = g->color;
                return 0.0f;
              },
              [g, start, end](float f) { g->SetColor(Color::Lerp(*start, end, f)); }, 1.0f, d, g);
  return t;
}

}  // namespace vexo::Tweens
