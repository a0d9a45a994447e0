/*
 * Checks the level and car catalogues, first as authored in the project's assets and then on small
 * lists built in memory or written to a temporary directory. Reads go by position, id or scene,
 * writes must be refused, and car ratings are derived from drive stats that come from an installed
 * reader or from the car's prefab. The asset root and the stats reader are shared by the whole
 * process. The fixture therefore sets the root again before each test, and the test that installs
 * a reader must remove it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/assets/Assets.h"
#include "engine/scene/AssetDatabase.h"
#include "game/data/DataTypes.h"
#include "game/data/LevelList.h"
#include "game/data/NiboCarList.h"
#include "game/data/VexoData.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Fills in only the id and scene, which is all that the in-memory lists need; the other fields
// keep their defaults.
LevelItem Stage(const std::string& id, const std::string& scene) {
  LevelItem item;
  item.id = id;
  item.sceneName = scene;
  return item;
}

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetDatabase::SetRoot(fs::path(VEXO_SOURCE_DIR) / "assets");
    // Runs before each test, so registration has to accept being repeated within one process.
    RegisterDataTypes();
  }
};

TEST_F(CatalogueTest, AuthoredCataloguesLoad) {
  auto levels = AssetDatabase::Load<LevelList>("data/level_list");
  ASSERT_GE(levels->Count(), 1);
  // A string index looks up by id, while an integer index is a position, so "1" need not be the
  // second entry.
  const LevelList::Item& test = (*levels)["1"];
  EXPECT_EQ(test->sceneName, "TestStage");
  EXPECT_EQ(test->clearReward, (std::array<int, 4>{100, 60, 30, 10}));
  EXPECT_EQ(test->timeLimits, (std::vector<float>{30, 40, 50}));
  EXPECT_EQ(test->name.GetLocalizeContent(Device::Language::English), "Warm-up Straight");
  EXPECT_EQ(levels->GetLevelByScene("TestStage"), test) << "the same record through both views";

  auto cars = AssetDatabase::Load<NiboCarList>("data/car_list");
  auto starter = cars->GetCarDataSet(VexoData::defaultCarId);
  ASSERT_TRUE(starter);
  EXPECT_EQ(starter->priceGem, 0);
  EXPECT_EQ(starter->purchaseRequirement, (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(starter->mCar.empty());
  EXPECT_GE(cars->cars().size(), 3u);
  for (auto& car : cars->cars()) {
    // Only the default car may be free; the rest must cost gems.
    if (car->id == VexoData::defaultCarId) continue;
    EXPECT_GT(car->priceGem, 0) << car->id;
  }
  // An unknown car id gives null, unlike the level list's string index, which throws.
  EXPECT_EQ(cars->GetCarDataSet("999"), nullptr);
}

TEST_F(CatalogueTest, EveryWriteFailsAndChangesNothing) {
  LevelList list({Stage("1", "TestStage"), Stage("2", "Second")});
  auto item = std::make_shared<const LevelItem>(Stage("3", "Third"));
  // Each entry wraps one mutating call, so a single loop can put them all through the same checks.
  // Arguments include both present and absent ids, since a write must fail for being a write,
  // whatever it would have changed.
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"set by position", [&] { list.Set(0, item); }},
      {"set by id", [&] { list.Set("1", item); }},
      {"insert", [&] { list.Insert(0, item); }},
      {"remove at", [&] { list.RemoveAt(0); }},
      {"add item", [&] { list.Add(item); }},
      {"add pair", [&] { list.Add(LevelList::Pair("3", item)); }},
      {"add id and item", [&] { list.Add("3", item); }},
      {"clear", [&] { list.Clear(); }},
      {"remove item", [&] { list.Remove(list[0]); }},
      {"remove pair", [&] { list.Remove(list.Pairs()[0]); }},
      {"remove id", [&] { list.Remove(std::string("1")); }},
  };
  for (auto& [name, write] : writes) {
    try {
      write();
      // This records a failure without leaving the test, so the remaining writes are still tried.
      ADD_FAILURE() << name << " succeeded";
    } catch (const NotSupportedError& e) {
      EXPECT_STREQ(e.what(), "Level List is read only") << name;
    }
    EXPECT_EQ(list.Count(), 2) << name;
  }
  EXPECT_TRUE(list.IsReadOnly());
  EXPECT_EQ(list[0]->id, "1");
  EXPECT_TRUE(list.ContainsKey("1"));
}

TEST_F(CatalogueTest, IndexOfIsByIdentity) {
  LevelList list({Stage("1", "TestStage"), Stage("2", "Second")});
  // The copy has the same field values but is a different object, so it must not be found.
  auto equalCopy = std::make_shared<const LevelItem>(*list[1]);
  EXPECT_EQ(list.IndexOf(list[1]), 1);
  EXPECT_EQ(list.IndexOf(equalCopy), -1);
  EXPECT_FALSE(list.Contains(equalCopy));
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  EXPECT_TRUE(list.Contains(LevelList::Pair("2", list[1])));
  EXPECT_FALSE(list.Contains(LevelList::Pair("2", equalCopy)));
  // A pair matches only if the id and the item belong together: item "2" under id "1" is rejected.
  EXPECT_FALSE(list.Contains(LevelList::Pair("1", list[1])));
}

TEST_F(CatalogueTest, LookupsByPositionIdAndScene) {
  // Ids differ from positions so that the two kinds of lookup can't be confused, and two stages
  // share scene B to show which one wins.
  LevelList list({Stage("10", "A"), Stage("20", "B"), Stage("30", "B")});
  EXPECT_THROW(list[3], std::out_of_range);
  EXPECT_THROW(list[-1], std::out_of_range);
  EXPECT_THROW(list["missing"], KeyNotFoundError);
  // Starts out non-null, so the check after the failed lookup proves that TryGetValue clears its
  // output.
  LevelList::Item found = list[0];
  EXPECT_FALSE(list.TryGetValue("missing", found));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(list.TryGetValue("20", found));
  EXPECT_EQ(found, list[1]);

  EXPECT_EQ(list.GetLevelByScene("B"), list[1]) << "the first match in catalogue order";
  // Scene names are case-sensitive: "a" doesn't find the stage in "A".
  for (const char* notStage : {"Title", "Main", "a", ""}) EXPECT_EQ(list.GetLevelByScene(notStage), nullptr) << notStage;

  EXPECT_EQ(list.Keys(), (std::vector<std::string>{"10", "20", "30"}));
  std::vector<LevelList::Item> copy(4);
  // Offset 1 places the three items in slots 1 to 3 and leaves slot 0 alone. Offset 2 would need
  // five slots and there are four, so it throws.
  list.CopyTo(copy, 1);
  EXPECT_EQ(copy[0], nullptr);
  EXPECT_EQ(copy[3], list[2]);
  EXPECT_THROW(list.CopyTo(copy, 2), std::out_of_range);
  int n = 0;
  for (const auto& item : list) EXPECT_EQ(item, list[n++]);
}

TEST_F(CatalogueTest, DuplicateOrMissingIdFailsTheBuild) {
  EXPECT_THROW(LevelList({Stage("1", "A"), Stage("1", "B")}), CatalogueError);
  EXPECT_THROW(LevelList({Stage("1", "A"), Stage("", "B")}), CatalogueError);

  // mkdtemp writes the generated name back into its argument, so this must be a writable array.
  char pattern[] = "/tmp/vexo-catalogue-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "data");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is loaded.
  std::ofstream(root / "data" / "dup.json") << R"({"format": "vexo-asset/1", "type": "LevelList", "fields": {"levels": [
      {"id": "7", "sceneName": "A"}, {"id": "7", "sceneName": "B"}]}})";
  AssetDatabase::SetRoot(root);
  try {
    AssetDatabase::Load<LevelList>("data/dup");
    ADD_FAILURE() << "a catalogue with a repeated id loaded";
  } catch (const AssetError& e) {
    // When loaded as an asset, the repeated id surfaces as an AssetError, whose message must give
    // both the file and the id so that an author can find the entry.
    const std::string message = e.what();
    EXPECT_NE(message.find("dup.json"), std::string::npos) << message;
    EXPECT_NE(message.find("'7'"), std::string::npos) << message;
  }
  fs::remove_all(root);
}

TEST_F(CatalogueTest, RatingBarsScaleAndClamp) {
  struct Case {
    float speed, steering, speedBar, handlingBar;
  } cases[] = {
      {40, 85, 0, 0}, {78, 245, 1, 1}, {59, 165, 0.5f, 0.5f}, {30, 50, 0, 0}, {90, 300, 1, 1},
  };
  NiboCarDataSet car;
  car.id = "001";
  for (const auto& c : cases) {
    NiboCarDataSet::SetDriveStatsReader([&](const NiboCarDataSet& seen) {
      EXPECT_EQ(&seen, &car);
      return NiboCarDataSet::DriveStats{c.speed, c.steering};
    });
    EXPECT_EQ(car.GetVelocity(), c.speed);
    EXPECT_EQ(car.GetCurve(), c.steering);
    EXPECT_NEAR(car.GetSpeedRating(), c.speedBar, 1e-6) << c.speed;
    EXPECT_NEAR(car.GetHandlingRating(), c.handlingBar, 1e-6) << c.steering;
  }
  // The reader holds references to locals of this test and is stored statically, so it must be
  // removed before they go out of scope.
  NiboCarDataSet::SetDriveStatsReader(nullptr);
}

// Stands in for the car module's controller: only its registered name and
// field table matter to the catalogue.
class StandInController : public Behaviour {
 public:
  float maxSpeedForward = 40;
  // The prefab written below doesn't set this field, so the expected 165 can only come from this
  // initializer.
  float maxSteering = 165;
  static void Reflect(FieldTable<StandInController>& t) {
    t.Field("maxSpeedForward", &StandInController::maxSpeedForward).Field("maxSteering", &StandInController::maxSteering);
  }
};

TEST_F(CatalogueTest, DriveStatsComeFromTheCarTemplate) {
  char pattern[] = "/tmp/vexo-cartemplate-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "prefabs");
  // The controller sits on a child, so the lookup has to search below the prefab's root.
  std::ofstream(root / "prefabs" / "car.json") << R"({"format": "vexo-scene/1", "objects": [
      {"id": 1, "name": "Car", "children": [
        {"id": 2, "name": "Body", "components": [
          {"type": "NiboCarController", "id": 3, "fields": {"maxSpeedForward": 59}}]}]}]})";
  std::ofstream(root / "prefabs" / "empty.json") << R"({"format": "vexo-scene/1", "objects": [{"id": 1, "name": "Empty"}]})";
  AssetDatabase::SetRoot(root);
  RegisterAssetsTypes();
  // The registered name must equal the type name in the JSON, and registration has to precede the
  // first read of the prefab.
  RegisterComponent<StandInController>(NiboCarDataSet::kCarControllerType);

  NiboCarDataSet car;
  car.id = "001";
  car.mCar = AssetLink<Prefab>("prefabs/car");
  EXPECT_EQ(car.GetVelocity(), 59) << "as authored";
  EXPECT_EQ(car.GetCurve(), 165) << "as the controller constructs it";
  EXPECT_NEAR(car.GetSpeedRating(), 0.5f, 1e-6);
  EXPECT_NEAR(car.GetHandlingRating(), 0.5f, 1e-6);

  // The same car is pointed at another prefab, so the error also shows that the earlier stats
  // aren't reused. A prefab without a controller and an empty link both throw.
  car.mCar = AssetLink<Prefab>("prefabs/empty");
  EXPECT_THROW(car.GetVelocity(), std::logic_error);
  car.mCar = AssetLink<Prefab>();
  EXPECT_THROW(car.GetCurve(), std::logic_error);
  fs::remove_all(root);
}

TEST_F(CatalogueTest, LocalizedNamesPickTheFirstEntryOfTheLanguage) {
  SimpleLocalizeContainer name;
  EXPECT_EQ(name.GetLocalizeContent(Device::Language::English), "");
  name.contents = {{Device::Language::Korean, "니보"}};
  // There is no fallback to another language: with only a Korean entry, English gives an empty
  // string.
  EXPECT_EQ(name.GetLocalizeContent(Device::Language::English), "");
  name.contents.push_back({Device::Language::English, "first"});
  name.contents.push_back({Device::Language::English, "second"});
  EXPECT_EQ(name.GetLocalizeContent(Device::Language::English), "first");
  EXPECT_EQ(name.GetLocalizeContent(Device::Language::Korean), "니보");
}

}  // namespace
}  // namespace vexo
