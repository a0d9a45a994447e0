/*
 * Holds the language override and the install identifier for the whole process, and works out the
 * language from the override first, then the locale.
 */
#include "engine/app/Device.h"

#include <cstdlib>

namespace vexo::Device {

namespace {
std::string overrideCode;
std::string uniqueId;
}  // namespace

Language LanguageFromLocale(const std::string& locale) {
  return locale.rfind("ko", 0) == 0 ? Language::Korean : Language::English;
}

Language GetLanguage() {
  if (!overrideCode.empty()) return LanguageFromLocale(overrideCode);
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    // The first variable that is set and not empty decides: LC_ALL=C gives English even when LANG
    // is ko_KR.UTF-8.
    if (value && *value) return LanguageFromLocale(value);
  }
  return Language::English;
}

void OverrideLanguage(const std::string& code) { overrideCode = code; }

const std::string& UniqueIdentifier() { return uniqueId; }
void SetUniqueIdentifier(const std::string& id) { uniqueId = id; }

}  // namespace vexo::Device
