// Connects the UI to the render module: the screen size comes from Screen::,
// the UI draws in an overlay pass after the 3D cameras, and UIView3D draws its
// camera with RenderCameraInto.
#include "engine/render/AnimationClip.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIView3D.h"

namespace vexo {

// Each property is a getter and setter pair that looks the component up on the object at every
// call, so no component pointer is held between calls.
void RegisterUIAnimationProperties() {
  // An object without the keyed component reads 0 and ignores writes, as a
  // transform channel on a missing child does.
  auto rect = [](GameObject& g) { return dynamic_cast<RectTransform*>(g.transform()); };
  // Axis 0 registers the names ending in x and axis 1 those in y. The lambdas capture the axis and
  // the lookup by value because they outlive this loop.
  for (int axis = 0; axis < 2; ++axis) {
    const std::string xy = axis == 0 ? "x" : "y";
    AnimationProperties::Register(
        "RectTransform.anchoredPosition." + xy,
        [=](GameObject& g) { return rect(g) ? rect(g)->anchoredPosition()[axis] : 0.0f; },
        [=](GameObject& g, float v) {
          if (RectTransform* rt = rect(g)) {
            // Read, change one axis and write back, so that separate x and y curves do not
            // overwrite each other.
            Vector2 p = rt->anchoredPosition();
            p[axis] = v;
            rt->SetAnchoredPosition(p);
          }
        });
    AnimationProperties::Register(
        "RectTransform.sizeDelta." + xy, [=](GameObject& g) { return rect(g) ? rect(g)->sizeDelta()[axis] : 0.0f; },
        [=](GameObject& g, float v) {
          if (RectTransform* rt = rect(g)) {
            Vector2 s = rt->sizeDelta();
            s[axis] = v;
            rt->SetSizeDelta(s);
          }
        });
  }
  AnimationProperties::Register(
      "CanvasGroup.alpha", [](GameObject& g) { auto* c = g.GetComponent<CanvasGroup>(); return c ? c->GetAlpha() : 0.0f; },
      [](GameObject& g, float v) {
        if (auto* c = g.GetComponent<CanvasGroup>()) c->SetAlpha(v);
      });
  AnimationProperties::Register(
      "Image.fillAmount", [](GameObject& g) { auto* i = g.GetComponent<Image>(); return i ? i->fillAmount : 0.0f; },
      [](GameObject& g, float v) {
        if (auto* i = g.GetComponent<Image>()) i->SetFillAmount(v);
      });
  AnimationProperties::Register(
      "Graphic.color.a", [](GameObject& g) { auto* c = g.GetComponent<Graphic>(); return c ? c->GetColor().a : 0.0f; },
      [](GameObject& g, float v) {
        if (auto* c = g.GetComponent<Graphic>()) {
          // The same pattern for colour: red, green and blue keep their values while alpha is
          // animated.
          Color col = c->GetColor();
          col.a = v;
          c->SetColor(col);
        }
      });
}

// The render system must already be in the world for the overlay pass to be added. Without one, or
// with a headless one, the screen size and the 3D view hook are still set, but no UI is drawn.
void InstallUIRendering(World& world) {
  RegisterUIAnimationProperties();
  InstallUI(world);
  UISystem& ui = world.GetOrAddSystem<UISystem>();
  // Asked afresh on each call, so a changed screen size is picked up.
  ui.screenSizeSource = [] { return Vector2(float(Screen::width()), float(Screen::height())); };
  // The hook captures nothing and finds the render system through the camera's own world, so it
  // does not depend on the world passed in here.
  UIView3D::drawHook() = [](Component& cam, const UIRect& px) {
    auto* camera = dynamic_cast<Camera*>(&cam);
    World* w = cam.gameObject()->world();
    RenderSystem* rs = w ? w->GetSystem<RenderSystem>() : nullptr;
    // The camera may be disabled so that it draws only here, not full-screen.
    if (!camera || !rs || !camera->gameObject()->activeInHierarchy()) return;
    // The casts drop fractions: a rect starting at 10.7 draws from pixel 10.
    rs->RenderCameraInto(*camera, PixelRect{int(px.x), int(px.y), int(px.width), int(px.height)});
  };
  RenderSystem* rs = world.GetSystem<RenderSystem>();
  if (!rs || rs->headless()) return;
  struct State {
    std::unique_ptr<UIRenderer> renderer;
    UIDrawList list;
  };
  // Shared, because the callback stored by the render system owns the state and a struct holding a
  // unique_ptr cannot be copied along with it.
  auto state = std::make_shared<State>();
  UISystem* uiPtr = &ui;
  // The callback keeps a plain pointer to the UISystem, which therefore has to outlive the overlay
  // pass.
  rs->AddOverlayPass(100, [uiPtr, state](int width, int height) {
    // Created at the first draw because the constructor compiles shaders and needs a current GL
    // context.
    if (!state->renderer) state->renderer = std::make_unique<UIRenderer>();
    uiPtr->BuildDrawList(state->list);
    state->renderer->Draw(state->list, width, height);
  });
}

}  // namespace vexo
