/*
 * Shows the shared tooltip at this object's x and y; texts stored by Initalize appear only from
 * the next TryShowTooltip on.
 */
#include "game/ui/TooltipTrigger.h"

#include "game/ui/DialogSystem.h"

namespace vexo {

void TooltipTrigger::Initalize(const std::string& newContent, const std::string& newHeader) {
  content = newContent;
  header = newHeader;
}

void TooltipTrigger::TryShowTooltip() {
  const Vector3 p = transform()->position();
  DialogSystem::Show(Vector2(p.x, p.y), content, header);
}

void TooltipTrigger::TryHideTooltip() { DialogSystem::Hide(); }

}  // namespace vexo
