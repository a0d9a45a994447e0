#pragma once
// One language's dynamic texts (messages and formats the code assembles),
// authored as a data asset under assets/text/:
//   { "format": "vexo-asset/1", "type": "DynamicTextTable",
//     "fields": { "language": "Korean", "texts": [ { "key": "errorText", "text": "..." }, ... ] } }
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Reflect.h"
#include "game/data/SimpleLocalizeContainer.h"

namespace vexo {

struct DynamicTextEntry {
  std::string key;
  std::string text;

  static void Reflect(FieldTable<DynamicTextEntry>& t) {
    t.Field("key", &DynamicTextEntry::key).Field("text", &DynamicTextEntry::text);
  }
};

struct DynamicTextTable {
  Device::Language language = Device::Language::English;
  std::vector<DynamicTextEntry> texts;

  static void Reflect(FieldTable<DynamicTextTable>& t) {
    t.Field("language", &DynamicTextTable::language).Field("texts", &DynamicTextTable::texts);
  }

  // The entries as a dictionary. Throws AssetError (naming `label`) for an
  // empty or repeated key: a repeated key would silently shadow one text.
  std::unordered_map<std::string, std::string> ToDictionary(const std::string& label) const;
};

// Registers the data asset type (checked on load, so --validate-assets reports bad tables).
void RegisterDynamicTextTable();

}  // namespace vexo
