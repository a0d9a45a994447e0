#include "game/ui/menu/FixResolution.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/data/VexoData.h"

namespace vexo {

void FixResolution::Reflect(FieldTable<FixResolution>& t) {
  t.Field("m_Camera", &FixResolution::m_Camera).Field("fxCamera", &FixResolution::fxCamera);
}

FixResolution::Layout FixResolution::Compute(int sw, int sh) {
  Layout l;
  const float w = float(VexoData::resolutionW), h = float(VexoData::resolutionH);
  if (sw <= 0 || sh <= 0) return l;
  l.renderWidth = VexoData::resolutionW;
  l.renderHeight = int(std::trunc(float(sh) / float(sw) * w));
  const float target = w / h, screen = float(sw) / float(sh);
  if (target < screen) {
    l.width = target / screen;
    l.height = 1;
  } else {
    l.width = 1;
    l.height = screen / target;
  }
  l.x = (1 - l.width) / 2;
  l.y = (1 - l.height) / 2;
  return l;
}

void FixResolution::Awake() { Apply(); }

void FixResolution::Update() {
  if (Screen::width() != appliedWidth_ || Screen::height() != appliedHeight_ || !m_Camera) Apply();
}

void FixResolution::Apply() {
  // Without an authored camera (a stage's front end, placed apart from the
  // stage's camera) the scene's main camera is the one kept 16:9.
  if (!m_Camera) m_Camera.Reset(Camera::main());
  appliedWidth_ = Screen::width();
  appliedHeight_ = Screen::height();
  // A desktop window keeps its own size (the render resolution of a phone
  // is the window itself here); the cameras get the 16:9 viewport. The
  // bars are cleared black by the renderer outside every camera's viewport.
  Layout l = Compute(appliedWidth_, appliedHeight_);
  for (Camera* camera : {m_Camera.get(), fxCamera.get()}) {
    if (camera) camera->rect = Rect{l.x, l.y, l.width, l.height};
  }
}

}  // namespace vexo
