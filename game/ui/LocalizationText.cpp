/*
 * Puts the current language's authored text on a label, and does nothing when no label is found.
 */
#include "game/ui/LocalizationText.h"

#include "game/ui/LocalizationManager.h"

namespace vexo {

void LocalizationText::LocalizeText() {
  Text* label = tmp ? tmp.get() : GetComponent<Text>();
  if (!label) return;
  label->SetText(contentContainer.GetLocalizeContent(LocalizationManager::mLanguage));
}

}  // namespace vexo
