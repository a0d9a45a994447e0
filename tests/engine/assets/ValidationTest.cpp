/*
 * Runs asset validation over a broken fixture tree and a good one, and matches the returned error
 * strings by substring. One test calls ValidateAssets with an explicit folder and also checks that
 * the current world and the asset root come out unchanged. The other goes through
 * RunAssetValidation, which takes no folder and works on the root set in AssetDatabase, and ties
 * its return value to the same error list.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tests/engine/assets/AssetsTestKit.h"

using namespace vexo;
using namespace vexo::assets_test;

namespace {

using ValidationTest = AssetsTest;

// Counts error strings that contain the part, not occurrences, so one string naming a file twice
// still adds one.
size_t Mentioning(const std::vector<std::string>& errors, const std::string& part) {
  size_t n = 0;
  for (auto& e : errors) n += e.find(part) != std::string::npos ? 1 : 0;
  return n;
}

TEST_F(ValidationTest, ReportsEveryBrokenFileAndNothingElse) {
  SceneManager::LoadSceneNow(world, "Level");
  const size_t before = world.objectCount();

  auto errors = ValidateAssets(FixtureRoot("broken"));
  std::string all;
  for (auto& e : errors) all += e + "\n";
  for (const char* file :
       {"scenes/UnknownType.json", "scenes/UnknownField.json", "scenes/DanglingId.json", "scenes/MissingAsset.json",
        "scenes/MissingPrefab.json", "scenes/BadJson.json", "scenes/WrongValueType.json", "scenes/DuplicateId.json",
        "scenes/WrongKindOfRef.json", "prefabs/two_roots.json", "prefabs/bad_override_target.json", "prefabs/bad_child_override.json",
        "data/bad_car.json"}) {
    // A lower bound, since one broken file may give several errors.
    EXPECT_GE(Mentioning(errors, file), 1u) << file << " not reported in:\n" << all;
  }
  // Every problem of a file, not only the first.
  EXPECT_EQ(Mentioning(errors, "scenes/TwoProblems.json"), 2u) << all;
  EXPECT_EQ(Mentioning(errors, "field 'foo'"), 1u) << all;
  for (const char* fine : {"Fine.json", "plain.json", "settings.json"}) {
    EXPECT_EQ(Mentioning(errors, fine), 0u) << all;
  }
  EXPECT_EQ(Mentioning(errors, "object 'Inner' (id 2): overrides"), 1u) << all;
  EXPECT_EQ(Mentioning(errors, "prefab 'prefabs/self' contains itself"), 1u) << all;

  // The running world and the assets folder in use are left as they were.
  EXPECT_EQ(World::Current(), &world);
  EXPECT_EQ(world.objectCount(), before);
  EXPECT_EQ(AssetDatabase::Root(), FixtureRoot("good"));
  EXPECT_TRUE(ValidateAssets(FixtureRoot("good")).empty());
}

TEST_F(ValidationTest, RunAssetValidationPrintsAndCounts) {
  std::ostringstream good;
  EXPECT_EQ(RunAssetValidation(good), 0);
  EXPECT_NE(good.str().find("assets OK"), std::string::npos);

  AssetDatabase::SetRoot(FixtureRoot("broken"));
  std::ostringstream bad;
  const int problems = RunAssetValidation(bad);
  // The expected count comes from a second validation of the same folder, so new broken fixtures
  // don't upset it.
  EXPECT_EQ(size_t(problems), ValidateAssets(FixtureRoot("broken")).size());
  EXPECT_GE(problems, 14);
  EXPECT_NE(bad.str().find(std::to_string(problems) + " problems"), std::string::npos) << bad.str();
}

}  // namespace
