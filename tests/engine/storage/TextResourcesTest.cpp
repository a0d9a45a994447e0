/*
 * Checks that text resources load by bare name from the text folder, and that missing or path-like
 * names throw.
 */
#include "engine/storage/TextResources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/AssetDatabase.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

TEST(TextResourcesTest, LoadsTextFilesFromTheAssetsRoot) {
  char pattern[] = "/tmp/vexo-text-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "text");
  // The file starts with a UTF-8 byte order mark, which the loaded text must not contain.
  std::ofstream(root / "text" / "badwords.txt", std::ios::binary) << "\xEF\xBB\xBF" << "foo,bar,바보";
  std::ofstream(root / "secret.txt") << "outside";
  const fs::path oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(root);

  EXPECT_EQ(TextResources::Load("badwords"), "foo,bar,바보");
  EXPECT_THROW(TextResources::Load("missing"), AssetError);
  // "../secret" points at a file that exists, so its refusal cannot come from a failed lookup.
  for (const char* bad : {"../secret", "text/badwords", "", ".."}) {
    EXPECT_THROW(TextResources::Load(bad), AssetError) << bad;
  }

  AssetDatabase::SetRoot(oldRoot);
  fs::remove_all(root);
}

}  // namespace
}  // namespace vexo
