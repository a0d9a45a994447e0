/*
 * Turns a loaded text table into a key-to-text map and makes the table a loadable asset type. The
 * loader runs the same conversion and discards the map, so a bad key fails at load instead of at
 * the first use.
 */
#include "game/ui/DynamicTextTable.h"

#include "engine/assets/DataAsset.h"

namespace vexo {

namespace {
constexpr const char* kTypeName = "DynamicTextTable";
}

std::unordered_map<std::string, std::string> DynamicTextTable::ToDictionary(const std::string& label) const {
  std::unordered_map<std::string, std::string> out;
  out.reserve(texts.size());
  for (const auto& entry : texts) {
    if (entry.key.empty()) throw AssetError(label + ": a text without a key");
    // emplace keeps the first entry and returns false for a key already present, which is how a
    // repeat is caught.
    if (!out.emplace(entry.key, entry.text).second) throw AssetError(label + ": key '" + entry.key + "' appears twice");
  }
  return out;
}

void RegisterDynamicTextTable() {
  AssetDatabase::RegisterLoader<DynamicTextTable>([](const std::string& path) {
    auto table = LoadDataAssetFile<DynamicTextTable>(path, kTypeName);
    (void)table->ToDictionary(path);
    return table;
  });
  detail::AddDataAssetType(kTypeName, [](const std::string& path) { (void)AssetDatabase::Load<DynamicTextTable>(path); });
}

}  // namespace vexo
