#pragma once
// An element that shows a tooltip: a tap (click) on it shows the tooltip at
// the element's position; the mouse leaving it hides the tooltip. On touch
// screens a lifted finger also "leaves" the element, so only the mouse hides
// it that way; the next tap elsewhere closes it (the menu's input handling).
#include <string>

#include "engine/ui/EventSystem.h"

namespace vexo {

class TooltipTrigger : public Behaviour, public IPointerClickHandler, public IPointerExitHandler {
 public:
  static void Reflect(FieldTable<TooltipTrigger>& t) {
    t.Field("header", &TooltipTrigger::header).Field("content", &TooltipTrigger::content);
  }

  void Initalize(const std::string& newContent, const std::string& newHeader);
  void TryShowTooltip();
  void TryHideTooltip();

  void OnPointerClick(PointerEventData&) override { TryShowTooltip(); }
  void OnPointerExit(PointerEventData& e) override {
    if (e.pointerId < 0) TryHideTooltip();
  }

  // --- authored (or set by Initalize)
  std::string header;
  std::string content;
};

}  // namespace vexo
