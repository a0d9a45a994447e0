/*
 * Checks the outer layer of a data asset file before its record is read, and keeps one
 * process-wide table from type name to loader. Registration fills the table, and validation walks
 * it to load files by their type. The envelope check reports the first problem by throwing
 * SceneError, with the file's label in front.
 */
#include "engine/assets/DataAsset.h"

#include <mutex>

#include "engine/scene/JsonAssetFile.h"

namespace vexo {

namespace {
std::mutex typesMutex;
std::vector<std::pair<std::string, std::function<void(const std::string&)>>>& Types() {
  static std::vector<std::pair<std::string, std::function<void(const std::string&)>>> types;
  return types;
}
}  // namespace

namespace detail {

Json ReadDataAssetFields(const std::string& path, const std::string& typeName, std::string& label) {
  label = JsonAssetLabel(path);
  Json doc = ReadJsonAsset<SceneError>(path);
  RequireJsonObject<SceneError>(doc, label);
  for (auto& [key, v] : doc.items()) {
    if (key != "format" && key != "type" && key != "fields" && key != kGeneratedByKey) {
      throw SceneError(label + ": unknown key '" + key + "'");
    }
  }
  if (!doc.contains("format") || doc["format"] != kDataAssetFormat) {
    throw SceneError(label + ": expected \"format\": \"" + kDataAssetFormat + "\"");
  }
  if (!doc.contains("type") || !doc["type"].is_string()) throw SceneError(label + ": expected a \"type\" name");
  if (doc["type"].get<std::string>() != typeName) {
    throw SceneError(label + ": is a '" + doc["type"].get<std::string>() + "', expected a '" + typeName + "'");
  }
  // A file without "fields" is valid: the record is then read from an empty object, as if it said
  // "fields": {}.
  if (!doc.contains("fields")) return Json::object();
  if (!doc["fields"].is_object()) throw SceneError(label + ": \"fields\" must be an object");
  return doc["fields"];
}

void AddDataAssetType(const std::string& typeName, std::function<void(const std::string& path)> load) {
  std::lock_guard lock(typesMutex);
  // Registering a name again swaps its loader in place, so the table holds one entry per name and
  // keeps its order.
  for (auto& [name, fn] : Types()) {
    if (name == typeName) {
      fn = std::move(load);
      return;
    }
  }
  Types().emplace_back(typeName, std::move(load));
}

}  // namespace detail

const std::vector<std::pair<std::string, std::function<void(const std::string&)>>>& RegisteredDataAssetTypes() {
  return Types();
}

}  // namespace vexo
