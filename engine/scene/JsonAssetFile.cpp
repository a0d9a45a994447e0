/*
 * Reads a JSON file into a document and phrases failures in one common message form. File and
 * parse errors come back as text, so the templates in the header can choose which exception type
 * to throw.
 */
#include "engine/scene/JsonAssetFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vexo {

std::string AssetFileMessage(std::string_view file, std::string_view where, std::string_view problem) {
  std::string text(file);
  text += ": ";
  if (!where.empty()) {
    text += where;
    text += ": ";
  }
  text += problem;
  return text;
}

std::string JsonAssetLabel(const std::string& assetPath) { return assetPath + ".json"; }

std::optional<Json> TryReadJsonFile(const std::filesystem::path& file, const std::string& label, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const std::string name = file.string();
    // The real file name is added only if it differs from the label, so it isn't printed twice.
    error = AssetFileMessage(label, "", name == label ? "cannot open the file" : "cannot open the file (" + name + ")");
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    // An empty file also ends up in the handler, as it isn't valid JSON.
    return Json::parse(buffer.str());
  } catch (const Json::exception& e) {
    error = AssetFileMessage(label, "", std::string("bad JSON: ") + e.what());
    return std::nullopt;
  }
}

namespace detail {

bool IsJsonObject(const Json& doc) { return doc.is_object(); }

bool HasAssetFormat(const Json& doc, std::string_view format) {
  if (!doc.is_object()) return false;
  auto it = doc.find("format");
  // The string test must come first, because get_ref throws on a value of another type.
  return it != doc.end() && it->is_string() && it->get_ref<const std::string&>() == format;
}

}  // namespace detail

}  // namespace vexo
