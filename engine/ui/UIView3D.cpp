/*
 * A graphic without a mesh that hands its rectangle and camera to a shared hook.
 */
#include "engine/ui/UIView3D.h"

namespace vexo {

void UIView3D::Reflect(FieldTable<UIView3D>& t) {
  t.Base<Graphic>();
  t.Field("camera", &UIView3D::camera);
}

std::function<void(Component&, const UIRect&)>& UIView3D::drawHook() {
  static std::function<void(Component&, const UIRect&)> hook;
  return hook;
}

std::function<void(const UIRect&)> UIView3D::CustomDraw() {
  Ref<Component> cam = camera;
  // Camera and hook are checked when drawing, so a camera destroyed since is skipped.
  return [cam](const UIRect& r) {
    if (Component* c = cam.get(); c && drawHook()) drawHook()(*c, r);
  };
}

}  // namespace vexo
