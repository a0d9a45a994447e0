#pragma once
// Base of a page or panel with one UI canvas, shown and hidden as a whole
// (the car's driving page, the front end's screens).
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"

namespace vexo {

class CanvasUI : public Behaviour {
 public:
  static void Reflect(FieldTable<CanvasUI>& t) { t.Field("mCanvas", &CanvasUI::mCanvas); }
  virtual void CanvasEnabled(bool enabled) {
    if (mCanvas) mCanvas->SetEnabled(enabled);
  }

  // --- authored
  Ref<Canvas> mCanvas;
};

}  // namespace vexo
