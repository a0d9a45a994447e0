#include "game/ui/GameUITypes.h"

#include "engine/scene/Reflect.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/DynamicTextTable.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/TooltipTrigger.h"
#include "game/ui/style/StyleTypes.h"

namespace vexo {

void RegisterGameUITypes() {
  RegisterUIStyleTypes();
  RegisterComponent<LocalizationManager>("LocalizationManager");
  RegisterComponent<LocalizationText>("LocalizationText");
  RegisterComponent<DialogSystem>("DialogSystem");
  RegisterComponent<Notice>("Notice");
  RegisterComponent<ConfirmPopup>("ConfirmPopup");
  RegisterComponent<Tooltip>("Tooltip");
  RegisterComponent<TooltipTrigger>("TooltipTrigger");
  RegisterDynamicTextTable();
}

}  // namespace vexo
