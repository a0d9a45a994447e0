#pragma once
// The game's texts: the dynamic texts that code looks up by key (messages and
// formats, Korean and English tables from assets/text/dynamic_ko and
// dynamic_en), and the current language, taken from the device.
//
// The tables and the language are static: the first manager of the process
// fills the tables; every manager created later only re-reads the device
// language. The manager's object survives scene changes.
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/scene/Reflect.h"
#include "game/core/Singleton.h"
#include "game/data/SimpleLocalizeContainer.h"

namespace vexo {

// A key in neither table: a programming error that stops the calling operation.
class MissingTextError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class LocalizationManager : public Singleton<LocalizationManager> {
 public:
  static void Reflect(FieldTable<LocalizationManager>&) {}

  // The text for `key` in the current language. Throws MissingTextError.
  static std::string GetDynamicText(const std::string& key);
  // The current language (Korean or English).
  static Device::Language GetLangauge() { return mLanguage; }
  // Korean for a Korean device, English for every other language.
  static Device::Language LanguageOfDevice();

  // Fills both tables from the authored files (replacing what they held).
  // Throws AssetError when a file is missing or broken, or when the two
  // tables do not hold the same keys; the tables are then left as they were.
  static void LoadText();

  void Awake() override;

  // --- static state, shared by the whole process
  static inline Device::Language mLanguage = Device::Language::English;
  static inline std::unordered_map<std::string, std::string> engText;
  static inline std::unordered_map<std::string, std::string> korText;
  static inline bool loadCompleted = false;

  // Asset paths of the two tables.
  static constexpr const char* kKoreanTable = "text/dynamic_ko";
  static constexpr const char* kEnglishTable = "text/dynamic_en";
};

}  // namespace vexo
