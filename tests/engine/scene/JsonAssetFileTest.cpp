// The JSON asset reader: every way a file can fail gives one message that
// starts with the file's label.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/scene/JsonAssetFile.h"

namespace vexo {
namespace {

TEST(JsonAssetFile, FailuresNameTheFileFirst) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("vexo_json_asset_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "data");
  // The asset root is shared by the whole process, so it is put back at the end for the tests that
  // follow.
  const auto previousRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(dir);
  // Each temporary stream closes at the end of its statement, so the text is on disk before it is
  // read.
  std::ofstream(dir / "data/truncated.json") << R"({"a": )";
  std::ofstream(dir / "data/list.json") << "[1, 2]";
  std::ofstream(dir / "data/other.json") << R"({"format": "vexo-other/1"})";
  std::ofstream(dir / "data/good.json") << R"({"format": "vexo-good/1", "n": 3})";

  struct Case {
    const char* path;
    const char* problem;
  };
  // Asset paths carry no extension, while the messages show it. Each text stops where the details
  // from the system or the parser would begin.
  const Case cases[] = {
      {"data/absent", "data/absent.json: cannot open the file ("},
      {"data/truncated", "data/truncated.json: bad JSON: "},
      {"data/list", "data/list.json: not a vexo-good/1 file"},
      {"data/other", "data/other.json: not a vexo-good/1 file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      const Json doc = ReadJsonAsset(c.path);
      RequireAssetFormat(doc, JsonAssetLabel(c.path), "vexo-good/1");
      ADD_FAILURE() << "read";
    } catch (const AssetError& e) {
      // rfind with position 0 can match at the very start alone, which makes this a prefix test.
      EXPECT_EQ(std::string(e.what()).rfind(c.problem, 0), 0u) << e.what();
    }
  }
  const Json good = ReadJsonAsset("data/good");
  EXPECT_NO_THROW(RequireAssetFormat(good, "data/good.json", "vexo-good/1"));
  EXPECT_EQ(good["n"], 3);
  // Valid JSON is not enough: an array is refused where an object is needed.
  EXPECT_THROW(RequireJsonObject(Json::parse("[]"), "x.json"), AssetError);

  // The non-throwing form keeps the same message.
  std::string error;
  // The label is passed apart from the path, and the message starts with the label.
  EXPECT_FALSE(TryReadJsonFile(dir / "data/truncated.json", "t.json", error));
  EXPECT_EQ(error.rfind("t.json: bad JSON: ", 0), 0u) << error;
  EXPECT_EQ(AssetFileMessage("a.json", "object 'Car' (id 3)", "field 'speed': expected a number"),
            "a.json: object 'Car' (id 3): field 'speed': expected a number");

  AssetDatabase::SetRoot(previousRoot);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexo
