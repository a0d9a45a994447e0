#pragma once
// Data assets: shared, read-only records of a reflected type in
//   assets/<path>.json = { "format": "vexo-asset/1", "type": "SurfaceAsset", "fields": { ... } }
// RegisterDataAssetType<T>("SurfaceAsset") makes AssetDatabase::Load<T> (and
// {"asset": "path"} fields of type std::shared_ptr<const T>) read them, checks
// the format and the type name, and lets ValidateAssets find every file of the type.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SceneTemplate.h"
#include "engine/scene/Reflect.h"

namespace vexo {

inline constexpr const char* kDataAssetFormat = "vexo-asset/1";

namespace detail {
// Reads and checks the envelope of a data asset; returns its "fields" object.
// `label` receives the file name used in messages.
Json ReadDataAssetFields(const std::string& path, const std::string& typeName, std::string& label);
void AddDataAssetType(const std::string& typeName, std::function<void(const std::string& path)> load);
}  // namespace detail

// Loads a data asset of type T (uncached; AssetDatabase::Load<T> caches). Throws SceneError.
template <typename T>
std::shared_ptr<const T> LoadDataAssetFile(const std::string& path, const std::string& typeName) {
  std::string label;
  Json fields = detail::ReadDataAssetFields(path, typeName, label);
  auto made = std::make_shared<T>();
  LoadContext ctx;
  try {
    ReadRecord(fields, *made, ctx);
    for (auto& fn : ctx.deferred) fn();
  } catch (const std::exception& e) {
    throw SceneError(label + ": field " + e.what());
  }
  return made;
}

template <typename T>
void RegisterDataAssetType(const std::string& typeName) {
  AssetDatabase::RegisterLoader<T>(
      [typeName](const std::string& path) { return LoadDataAssetFile<T>(path, typeName); });
  detail::AddDataAssetType(typeName, [](const std::string& path) { (void)AssetDatabase::Load<T>(path); });
}

// Type names registered with RegisterDataAssetType, and a loader for each (for validation).
const std::vector<std::pair<std::string, std::function<void(const std::string&)>>>& RegisteredDataAssetTypes();

}  // namespace vexo
