#pragma once
<<<<<<<< HEAD:game/core/CanvasUI.h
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
========
// The page base now lives in game/core (the front end uses it too).
#include "game/core/CanvasUI.h"
>>>>>>>> c37ac05 (Title screen and main menu: page history and back key, stage select, car shop with turning models, profile with the name popup, leaderboard page, help and advert pages; the 16:9 viewport; headless scene loads finish on a fixed frame):game/car/CanvasUI.h
