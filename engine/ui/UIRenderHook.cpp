// Connects the UI to the render module: the screen size comes from Screen::,
// the UI draws in an overlay pass after the 3D cameras, and UIView3D draws its
// camera with RenderCameraInto.
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIView3D.h"

namespace vexo {

void InstallUIRendering(World& world) {
  InstallUI(world);
  UISystem& ui = world.GetOrAddSystem<UISystem>();
  ui.screenSizeSource = [] { return Vector2(float(Screen::width()), float(Screen::height())); };
  UIView3D::drawHook() = [](Component& cam, const UIRect& px) {
    auto* camera = dynamic_cast<Camera*>(&cam);
    World* w = cam.gameObject()->world();
    RenderSystem* rs = w ? w->GetSystem<RenderSystem>() : nullptr;
    // The camera may be disabled so that it draws only here, not full-screen.
    if (!camera || !rs || !camera->gameObject()->activeInHierarchy()) return;
    rs->RenderCameraInto(*camera, PixelRect{int(px.x), int(px.y), int(px.width), int(px.height)});
  };
  RenderSystem* rs = world.GetSystem<RenderSystem>();
  if (!rs || rs->headless()) return;
  struct State {
    std::unique_ptr<UIRenderer> renderer;
    UIDrawList list;
  };
  auto state = std::make_shared<State>();
  UISystem* uiPtr = &ui;
  rs->AddOverlayPass(100, [uiPtr, state](int width, int height) {
    if (!state->renderer) state->renderer = std::make_unique<UIRenderer>();
    uiPtr->BuildDrawList(state->list);
    state->renderer->Draw(state->list, width, height);
  });
}

}  // namespace vexo
