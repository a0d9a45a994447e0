#include "game/ui/LocalizationManager.h"

#include "engine/scene/AssetDatabase.h"
#include "game/ui/DynamicTextTable.h"

namespace vexo {

namespace {

std::unordered_map<std::string, std::string> ReadTable(const char* path, Device::Language expected) {
  auto table = AssetDatabase::Load<DynamicTextTable>(path);
  if (table->language != expected) {
    throw AssetError(std::string(path) + ": holds the " + EnumName(table->language) + " texts, expected " +
                     EnumName(expected));
  }
  return table->ToDictionary(path);
}

// Every key of `a` must be in `b`: a text missing in one language would only
// show up as a failed lookup on a device set to that language.
void RequireKeysIn(const std::unordered_map<std::string, std::string>& a, const char* aPath,
                   const std::unordered_map<std::string, std::string>& b, const char* bPath) {
  for (const auto& [key, text] : a) {
    if (!b.contains(key)) {
      throw AssetError(std::string(bPath) + ": no text for key '" + key + "' (present in " + aPath + ")");
    }
  }
}

}  // namespace

Device::Language LocalizationManager::LanguageOfDevice() {
  return Device::GetLanguage() == Device::Language::Korean ? Device::Language::Korean : Device::Language::English;
}

void LocalizationManager::LoadText() {
  auto kor = ReadTable(kKoreanTable, Device::Language::Korean);
  auto eng = ReadTable(kEnglishTable, Device::Language::English);
  RequireKeysIn(kor, kKoreanTable, eng, kEnglishTable);
  RequireKeysIn(eng, kEnglishTable, kor, kKoreanTable);
  korText = std::move(kor);
  engText = std::move(eng);
}

std::string LocalizationManager::GetDynamicText(const std::string& key) {
  const auto& table = mLanguage == Device::Language::Korean ? korText : engText;
  if (auto it = table.find(key); it != table.end()) return it->second;
  throw MissingTextError(loadCompleted ? "no dynamic text with key '" + key + "'"
                                       : "dynamic text '" + key + "' asked for before a LocalizationManager loaded the texts");
}

void LocalizationManager::Awake() {
  Singleton::Awake();
  if (isInstance()) DontDestroyOnLoad(gameObject());
  // Marked done only once filled: a failed load (a broken text file) is
  // reported again by the next manager instead of leaving empty tables behind.
  if (!loadCompleted) {
    LoadText();
    loadCompleted = true;
  }
  mLanguage = LanguageOfDevice();
}

}  // namespace vexo
