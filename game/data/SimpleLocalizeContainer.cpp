/*
 * Finds a text by scanning the entries in order, so the earlier of two entries for one language
 * wins. A missing Korean entry gives an empty string, not the English text.
 */
#include "game/data/SimpleLocalizeContainer.h"

namespace vexo {

std::string SimpleLocalizeContainer::GetLocalizeContent(Device::Language language) const {
  return GetContent(language == Device::Language::Korean ? Device::Language::Korean : Device::Language::English);
}

std::string SimpleLocalizeContainer::GetContent(Device::Language language) const {
  for (const auto& entry : contents) {
    if (entry.targetLanguage == language) return entry.content;
  }
  return "";
}

}  // namespace vexo
