#pragma once
// The world's UI service: scales root canvases to the screen, runs the layout
// groups, walks the canvases in draw order for drawing and raycasting.
// Layout runs in AfterLateUpdate (and whenever UpdateLayout is called).
#include <functional>
#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIMesh.h"

namespace vexo {

class Graphic;

struct UIHit {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  int sortingOrder = 0;
  int depth = 0;  // draw index: higher is in front
};

class UISystem : public WorldSystem {
 public:
  void AfterLateUpdate() override { UpdateLayout(); }
  void Shutdown() override { canvases_.clear(); }

  // Screen size in pixels (the renderer sets it from the window; 1280 x 720 headless).
  void SetScreenSize(int width, int height);
  Vector2 screenSize() const { return screen_; }
  // When set, UpdateLayout takes the screen size from it (the window's size).
  std::function<Vector2()> screenSizeSource;

  void RegisterCanvas(Canvas* c);
  void UnregisterCanvas(Canvas* c);
  const std::vector<Canvas*>& canvases() const { return canvases_; }

  // Scales root canvases and runs layout groups and content size fitters.
  void UpdateLayout();
  // The frame's geometry in draw order.
  void BuildDrawList(UIDrawList& out);
  // Every raycast-target graphic under `point`, front-most first. Only canvases
  // in `only` when given (a GraphicRaycaster asks for its own canvas).
  void Raycast(Vector2 point, std::vector<UIHit>& out, const Canvas* only = nullptr);

  // Root canvases in draw order (back to front).
  std::vector<Canvas*> RootCanvasesInOrder() const;

 private:
  std::vector<Canvas*> canvases_;
  Vector2 screen_{1280, 720};
};

// The UI system of the current world (made when missing).
UISystem& UI();

}  // namespace vexo
