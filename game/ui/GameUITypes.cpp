/*
 * Connects the front end to the race code and to scene loading. Two adapters with no state of
 * their own forward the race's virtual calls to static functions of the dialog system and the
 * localization manager, and one function registers the types by name.
 */
#include "game/ui/GameUITypes.h"

#include "engine/scene/Reflect.h"
#include "game/race/RaceServices.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/DynamicTextTable.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/TooltipTrigger.h"
#include "game/ui/style/StyleTypes.h"

namespace vexo {

namespace {
class DialogSystemDialogs final : public RaceDialogs {
 public:
  bool IsPopupShown() const override { return DialogSystem::DisplayingPopup(); }
  void HidePopup() override { DialogSystem::HideNotice(); }
  void Notice(const std::string& text) override { DialogSystem::Notice(text); }
};

class LocalizationTexts final : public RaceTexts {
 public:
  // Throws MissingTextError for an unknown key, and for a key asked for while the tables are still
  // empty.
  std::string GetDynamicText(const std::string& key) const override { return LocalizationManager::GetDynamicText(key); }
};
}  // namespace

RaceDialogs& DialogSystemRaceDialogs() {
  // Built on the first call and kept until the process exits, so callers may hold the reference.
  static DialogSystemDialogs dialogs;
  return dialogs;
}

RaceTexts& LocalizationRaceTexts() {
  static LocalizationTexts texts;
  return texts;
}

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
