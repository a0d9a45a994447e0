#pragma once
// Reading JSON asset files, with one shape for every message about a faulty
// one: "<file>: <where>: <problem>", where <file> is the asset's label
// ("data/items.json", or the file name for files read by name) and <where> the
// object or field when known.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/scene/AssetDatabase.h"

namespace vexo {

using Json = nlohmann::json;

// Any asset file may name the tool that wrote it at its top level
// ("generatedBy": "tools/stagegen/stagegen.py"): every loader accepts the key
// and ignores it, so a file says whether it is made by hand or by a tool.
inline constexpr const char* kGeneratedByKey = "generatedBy";

// "<file>: <where>: <problem>", or "<file>: <problem>" without a <where>.
std::string AssetFileMessage(std::string_view file, std::string_view where, std::string_view problem);

// The label of the file behind an asset path: "data/items" -> "data/items.json".
std::string JsonAssetLabel(const std::string& assetPath);

// Reads and parses `file`. On failure returns nothing and sets `error` to
// "<label>: cannot open the file[ (<file>)]" or "<label>: bad JSON: <detail>".
std::optional<Json> TryReadJsonFile(const std::filesystem::path& file, const std::string& label, std::string& error);

// As TryReadJsonFile, throwing `Error` (AssetError or a kind of it) with the message.
template <typename Error = AssetError>
Json ReadJsonFile(const std::filesystem::path& file, const std::string& label);

// The JSON file of an asset path (under the assets folder), labelled JsonAssetLabel(assetPath).
template <typename Error = AssetError>
Json ReadJsonAsset(const std::string& assetPath) {
  return ReadJsonFile<Error>(AssetDatabase::FileOf(assetPath, ".json"), JsonAssetLabel(assetPath));
}

// Throws `Error` "<label>: expected a JSON object at the top" unless `doc` is an object.
template <typename Error = AssetError>
void RequireJsonObject(const Json& doc, const std::string& label);

// Throws `Error` "<label>: not a <format> file" unless doc["format"] is `format`.
template <typename Error = AssetError>
void RequireAssetFormat(const Json& doc, const std::string& label, std::string_view format);

namespace detail {
bool IsJsonObject(const Json& doc);
bool HasAssetFormat(const Json& doc, std::string_view format);
}  // namespace detail

template <typename Error>
Json ReadJsonFile(const std::filesystem::path& file, const std::string& label) {
  std::string error;
  std::optional<Json> doc = TryReadJsonFile(file, label, error);
  if (!doc) throw Error(error);
  return std::move(*doc);
}

template <typename Error>
void RequireJsonObject(const Json& doc, const std::string& label) {
  if (!detail::IsJsonObject(doc)) throw Error(AssetFileMessage(label, "", "expected a JSON object at the top"));
}

template <typename Error>
void RequireAssetFormat(const Json& doc, const std::string& label, std::string_view format) {
  if (!detail::HasAssetFormat(doc, format)) {
    throw Error(AssetFileMessage(label, "", "not a " + std::string(format) + " file"));
  }
}

}  // namespace vexo
