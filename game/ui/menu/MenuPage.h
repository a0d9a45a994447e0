#pragma once
// A main-menu page that fades in whenever it is shown (0 → 1 over 0.35 s).
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "game/core/CanvasUI.h"

namespace vexo {

class MenuPage : public CanvasUI {
 public:
  static void Reflect(FieldTable<MenuPage>& t);
  void Awake() override;
  void CanvasEnabled(bool enabled) override;
  bool GetCanvasEnabled() const;

  // --- authored
  Ref<CanvasGroup> fade;
};

// Shows or hides a component's object (nothing for an empty reference).
void SetShown(Component* c, bool shown);

}  // namespace vexo
