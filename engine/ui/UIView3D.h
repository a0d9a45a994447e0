#pragma once
// Shows what a camera sees (a turning model) inside a UI rectangle, lit and
// depth-tested within that rectangle. The drawing goes through `drawHook`,
// which the UI's render connection (InstallUIRendering) points at the render
// module's RenderCameraInto; without it the view draws nothing.
#include <functional>

#include "engine/ui/Graphic.h"

namespace vexo {

class UIView3D : public Graphic {
 public:
  static void Reflect(FieldTable<UIView3D>& t);
  // The camera component to draw (a Camera of the render module).
  Ref<Component> camera;

  static std::function<void(Component& camera, const UIRect& pixelRect)>& drawHook();

  std::function<void(const UIRect&)> CustomDraw() override;

 protected:
  void PopulateMesh(UIMesh&, const UIRect&, float) override {}
};

}  // namespace vexo
