#pragma once
// What the game may ask of the device it runs on.
#include <string>

namespace vexo::Device {

enum class Language { English, Korean };

// From --lang when given, else from the locale (LC_ALL, LC_MESSAGES, LANG):
// Korean when it starts with "ko", English otherwise.
Language GetLanguage();
void OverrideLanguage(const std::string& code);  // "ko" / "en"; "" clears
// Reads a locale string the way GetLanguage does (for tests).
Language LanguageFromLocale(const std::string& locale);

// Stable per-install identifier (set by the app from the save store).
const std::string& UniqueIdentifier();
void SetUniqueIdentifier(const std::string& id);

}  // namespace vexo::Device
