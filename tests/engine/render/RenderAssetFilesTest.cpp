// Broken material, mesh, clip and animator files: each is refused with an
// asset error that names the file first, whatever JSON it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "engine/render/AnimationClip.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace vexo {
namespace {

// Four loaders meet four texts each, 16 broken files in all. "truncated" ends in mid-object and is
// not valid JSON; the other three parse, but hold a list, a bare string, or a number under
// "format".
TEST(RenderAssetFiles, BrokenFilesAreRefusedNamingTheFile) {
  // The process id keeps test processes running at the same time from writing into, or removing,
  // each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("vexo_render_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::pair<const char*, std::function<void(const std::string&)>> loaders[] = {
      {"material", [](const std::string& f) { Material::LoadFile(f); }},
      {"mesh", [](const std::string& f) { Mesh::LoadFile(f); }},
      {"clip", [](const std::string& f) { AnimationClip::LoadFile(f); }},
      {"animator", [](const std::string& f) { AnimatorController::LoadFile(f); }},
  };
  const std::pair<const char*, const char*> texts[] = {
      {"truncated", R"({"format": )"}, {"list", "[1, 2, 3]"}, {"text", R"("hello")"}, {"otherFormat", R"({"format": 7})"}};
  for (const auto& [kind, load] : loaders) {
    for (const auto& [name, text] : texts) {
      SCOPED_TRACE(std::string(kind) + " " + name);
      const std::string file = (dir / (std::string(kind) + "_" + name + ".json")).string();
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the loader opens the file.
      std::ofstream(file) << text;
      try {
        load(file);
        // Reached only if the loader returned normally. ADD_FAILURE doesn't end the test, so the
        // remaining combinations still run.
        ADD_FAILURE() << "loaded";
      } catch (const AssetError& e) {
        // rfind from position 0 can match only at the very start: 0 means the message begins with
        // the path, npos that it doesn't.
        EXPECT_EQ(std::string(e.what()).rfind(file + ": ", 0), 0u) << e.what();
      }
    }
    SCOPED_TRACE(kind);
    // Never written: the files above are called like "mesh_list.json", so this name can't clash
    // with them.
    const std::string absent = (dir / "absent.json").string();
    try {
      load(absent);
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(absent + ": cannot open", 0), 0u) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

// A tool that writes an asset notes itself in it; every loader takes the note.
TEST(RenderAssetFiles, TheToolThatWroteAFileIsAcceptedAndIgnored) {
  const auto dir = std::filesystem::temp_directory_path() / ("vexo_render_generated_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Each loader returns a different type, so the check on the loaded value sits in the lambda
  // beside its text.
  const std::pair<std::function<void(const std::string&)>, const char*> files[] = {
      {[](const std::string& f) { EXPECT_EQ(Material::LoadFile(f)->name, "Red"); },
       R"({"format": "vexo-material/1", "generatedBy": "tools/x.py", "name": "Red", "color": "#E63333"})"},
      {[](const std::string& f) { EXPECT_EQ(Mesh::LoadFile(f)->triangles.size(), 3u); },
       R"({"format": "vexo-mesh/1", "generatedBy": "tools/x.py", "vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,1,2]})"},
      {[](const std::string& f) { EXPECT_EQ(AnimationClip::LoadFile(f)->length, 2.0f); },
       R"({"format": "vexo-clip/1", "generatedBy": "tools/x.py", "length": 2, "curves": []})"},
  };
  int n = 0;
  for (const auto& [load, text] : files) {
    const std::string file = (dir / ("file" + std::to_string(n++) + ".json")).string();
    std::ofstream(file) << text;
    // A failed EXPECT inside the lambda is reported separately from a throw, which this line
    // catches.
    EXPECT_NO_THROW(load(file)) << text;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexo
