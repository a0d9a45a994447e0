/*
 * Checks an assets folder file by file and gathers the problems as lines of text. ValidateAssets
 * collects the .json files, then uses each one's "format" to choose between parsing and building
 * it in a scratch world and calling the loader registered for its data type. A problem in one file
 * does not stop the others. The asset root and the current world are shared by the process, so
 * both are noted first and put back at the end.
 */
#include "engine/assets/AssetValidation.h"

#include <algorithm>
#include <optional>

#include "engine/assets/Assets.h"
#include "engine/scene/JsonAssetFile.h"
#include "engine/scene/World.h"

namespace vexo {

namespace {

// Besides naming files in messages, the label decides what counts as a scene and yields the asset
// path, so it needs the forward slashes generic_string gives on every platform.
std::string RelativeLabel(const std::filesystem::path& file, const std::filesystem::path& root) {
  std::error_code ec;
  auto rel = std::filesystem::relative(file, root, ec);
  return ec || rel.empty() ? file.string() : rel.generic_string();
}

// Builds a parsed file into a private world with activation held back, so that
// references of the wrong kind (an object without the component a field wants)
// are found too; nothing is awoken, so no game code runs.
void TryBuild(World& scratch, const SceneTemplate& tmpl, std::vector<std::string>& errors) {
  BuildOptions options;
  options.scene = scratch.activeScene();
  options.deferActivation = true;
  try {
    BuildResult r = BuildTemplate(scratch, tmpl, options);
    // Held as Ref, so a root that is already gone when its turn comes is skipped and not destroyed
    // twice.
    std::vector<Ref<GameObject>> roots(r.roots.begin(), r.roots.end());
    for (auto& root : roots) {
      if (root) scratch.DestroyImmediate(root.get());
    }
  } catch (const std::exception& e) {
    // A build stops at its first exception, so it adds at most one line per file.
    errors.push_back(e.what());
  }
}

}  // namespace

std::vector<std::string> ValidateAssets(const std::filesystem::path& root) {
  std::vector<std::string> errors;
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    errors.push_back(root.string() + ": no such assets folder");
    return errors;
  }
  const std::filesystem::path previousRoot = AssetDatabase::Root();
  // Compared in canonical form, so "assets" and "./assets" count as one folder and the root is
  // switched only when it really differs.
  const bool switchRoot = std::filesystem::weakly_canonical(previousRoot, ec) != std::filesystem::weakly_canonical(root, ec);
  if (switchRoot) AssetDatabase::SetRoot(root);

  std::vector<std::filesystem::path> files;
  // With error codes, a folder that cannot be read ends the walk without a throw, and the files
  // found so far are still checked.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  }
  // Directory order is unspecified; sorting keeps the problem list in the same order from run to
  // run.
  std::sort(files.begin(), files.end());

  World* previous = World::Current();
  {
    World scratch;
    for (const auto& file : files) {
      const std::string label = RelativeLabel(file, root);
      std::string error;
      std::optional<Json> read = TryReadJsonFile(file, label, error);
      if (!read) {
        errors.push_back(error);
        continue;
      }
      const Json& doc = *read;
      // JSON without a "format" string is taken for some other kind of file and passed over.
      if (!doc.is_object() || !doc.contains("format") || !doc["format"].is_string()) continue;
      const std::string format = doc["format"].get<std::string>();
      // "prefabs/booster.json" becomes "prefabs/booster", the form AssetDatabase paths take.
      std::string assetPath = label.substr(0, label.size() - 5);  // without ".json"
      if (format == kSceneFormat) {
        ParseOptions options;
        options.errors = &errors;
        auto tmpl = SceneTemplate::Parse(doc, label, options);
        // No line is added here, because Parse has been given the error list to report into.
        if (!tmpl) continue;
        const bool isScene = label.rfind("scenes/", 0) == 0;
        // A scene may have any number of roots; a file outside scenes/ is held to the one root
        // that Prefab requires.
        if (!isScene && tmpl->roots().size() != 1) {
          errors.push_back(label + ": a prefab has exactly one root object, found " +
                           std::to_string(tmpl->roots().size()));
          continue;
        }
        TryBuild(scratch, *tmpl, errors);
      } else if (format == kDataAssetFormat) {
        const std::string type = doc.contains("type") && doc["type"].is_string() ? doc["type"].get<std::string>() : "";
        for (auto& [name, load] : RegisteredDataAssetTypes()) {
          if (name != type) continue;
          try {
            // The loader looks the path up under the database's root, which is why the root was
            // switched before this loop.
            load(assetPath);
          } catch (const std::exception& e) {
            errors.push_back(e.what());
          }
        }
      }
    }
  }
  // Done after the scratch world's scope has closed, so its destruction cannot come after the
  // restore.
  if (previous) previous->MakeCurrent();
  if (switchRoot) AssetDatabase::SetRoot(previousRoot);
  return errors;
}

int RunAssetValidation(std::ostream& out) {
  const auto root = AssetDatabase::Root();
  auto errors = ValidateAssets(root);
  for (auto& e : errors) out << e << '\n';
  if (errors.empty()) {
    out << "assets OK (" << root.string() << ")\n";
  } else {
    out << errors.size() << (errors.size() == 1 ? " problem" : " problems") << " in " << root.string() << '\n';
  }
  return int(errors.size());
}

void RegisterAssetsTypes() {
  RegisterSceneTypes();
  // Prefab::Load and prefab-typed asset fields reach LoadPrefabFile through this registration, so
  // it must happen before the first prefab is loaded.
  AssetDatabase::RegisterLoader<Prefab>([](const std::string& path) { return detail::LoadPrefabFile(path); });
}

}  // namespace vexo
