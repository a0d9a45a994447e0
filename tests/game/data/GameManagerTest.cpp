/*
 * Checks how GameManager loads, mends and saves its level, player and currency records, kept as
 * XML text in the PlayerPrefs store, and its volume, kept as a float. Start() acts out a launch of
 * the program: new world, statics reset, store reopened from disk. A typical test therefore
 * starts, changes or damages what is stored, starts again, and compares the state, the stored
 * text, the number of writes and the log. An unreadable record is looked for in its backup key,
 * then in the file copied at an earlier start; failing both, its text is moved to a quarantine key
 * and the record is mended or begun anew. SaveNotice reports which of these happened.
 */
#include "game/data/GameManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/StoreRecovery.h"
#include "engine/time/Time.h"
#include "game/data/DataTypes.h"
#include "game/data/RecordChecks.h"
#include "game/data/SaveNotice.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Ends with the "<" of the root tag, so a test appends the root's name and then kNamespaces, which
// closes the tag. The saved text is compared character for character, line breaks included.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<";
const std::string kNamespaces =
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";

// A stage that has not been played: three cubes not earned, score 0 and crown -1 for no grade. Its
// indentation is part of the comparison with the saved text.
std::string NewStageXml(const std::string& id) {
  return "    <StageSaveState>\n"
         "      <id>" + id + "</id>\n"
         "      <earnedBlueCube>\n"
         "        <boolean>false</boolean>\n"
         "        <boolean>false</boolean>\n"
         "        <boolean>false</boolean>\n"
         "      </earnedBlueCube>\n"
         "      <score>0</score>\n"
         "      <isCompleted>false</isCompleted>\n"
         "      <crown>-1</crown>\n"
         "    </StageSaveState>\n";
}

// The scene name is "Stage" plus the id. That is what ties the fixture's active scene, Stage1, to
// the record with id 1.
std::shared_ptr<const LevelList> Levels(std::initializer_list<const char*> ids) {
  std::vector<LevelItem> items;
  for (const char* id : ids) {
    LevelItem item;
    item.id = id;
    item.sceneName = std::string("Stage") + id;
    items.push_back(item);
  }
  return std::make_shared<const LevelList>(std::move(items));
}

std::shared_ptr<const NiboCarList> Cars(std::initializer_list<const char*> ids) {
  std::vector<NiboCarDataSet> cars;
  for (const char* id : ids) {
    NiboCarDataSet car;
    car.id = id;
    cars.push_back(car);
  }
  return std::make_shared<const NiboCarList>(std::move(cars));
}

// Holds the temporary store, the captured log and the catalogues that the next manager gets. The
// store, its record check, the log sink and the manager's flags are static, so SetUp and TearDown
// must stay a matching pair.
class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexo-gm-XXXXXX";
    dir_ = mkdtemp(pattern);
    // Installed ahead of Open and removed after Close, so the check is in force for as long as the
    // store is open.
    PlayerPrefs::SetRecordCheck(StoredRecordProblem);
    PlayerPrefs::Open(dir_);
    // Taking the notice also clears it, which drops one left over from an earlier test.
    SaveNotice::Take();
    // The sink holds a pointer to this fixture, so TearDown must put the old one back before the
    // fixture goes. Lines of every level are collected, and the tests rely on exact counts.
    previousSink_ = Log::SetSink([this](Log::Level, const std::string& line) { log_.push_back(line); });
    levels_ = Levels({"1", "2"});
    cars_ = Cars({"001", "002"});
    GameManager::loadCompleted = false;
    GameManager::useDefualtSetting = false;
  }
  void TearDown() override {
    // The world goes first, so its objects are destroyed while the store and the log sink are
    // still there.
    world_.reset();
    Log::SetSink(previousSink_);
    PlayerPrefs::Close();
    PlayerPrefs::SetRecordCheck(nullptr);
    fs::remove_all(dir_);
  }

  KeyValueStore& store() { return PlayerPrefs::Store(); }

  // A fresh process: a new world, the statics as at start-up, the store reopened from disk.
  GameManager* Start() {
    // Emptied first on purpose: assigning the new world directly would construct it while the old
    // one was still alive.
    world_.reset();
    world_ = std::make_unique<World>();
    stage_ = world_->CreateScene("Stage1", true);
    // Statics outlive the world, so what a real launch would find cleared has to be cleared by
    // hand.
    GameManager::loadCompleted = false;
    GameManager::useDefualtSetting = false;
    PlayerPrefs::Open(dir_);
    // Taken after the store is open and before the manager exists, so the difference counts the
    // manager's own writes.
    writesBefore_ = store().writeCount();
    return Make();
  }
  // The catalogues must be set before activation, because the manager loads its records inside
  // ActivateTree; tests read the loaded state as soon as this returns. A second call in the same
  // world makes a rival manager.
  GameManager* Make() {
    world_->SuspendActivation();
    GameObject* go = GameObject::Create("GameManager");
    auto* gm = go->AddComponent<GameManager>();
    gm->levelList = levels_;
    gm->carList = cars_;
    world_->ResumeActivation();
    world_->ActivateTree(go);
    return gm;
  }
  // Counts up to the moment of the call, so ask before the test itself saves or edits something.
  std::uint64_t writesDuringLoad() { return store().writeCount() - writesBefore_; }

  fs::path dir_;
  std::unique_ptr<World> world_;
  // Belongs to the current world_; the next Start() replaces it.
  Scene* stage_ = nullptr;
  // Read when a manager is made. Changing levels_ or cars_ and calling Start() again acts out an
  // update of the game that meets old saves.
  std::shared_ptr<const LevelList> levels_;
  std::shared_ptr<const NiboCarList> cars_;
  std::vector<std::string> log_;
  Log::Sink previousSink_;
  std::uint64_t writesBefore_ = 0;
};

TEST_F(GameManagerTest, FirstStartWritesNewRecords) {
  GameManager* gm = Start();
  EXPECT_TRUE(GameManager::LoadCompleted());
  EXPECT_TRUE(GameManager::UseDefaultSetting());
  EXPECT_EQ(GameManager::instance(), gm);
  EXPECT_EQ(gm->gameObject()->scene(), world_->dontDestroyOnLoadScene());
  EXPECT_EQ(Application::targetFrameRate(), 60);

  // The whole text is compared, so a change in field order, indentation or default values shows up
  // here. Both catalogue stages already have a record although neither was played.
  EXPECT_EQ(store().GetString("LevelSave"), kHead + "LevelState" + kNamespaces +
                                                "  <levelIndexPlayed>0</levelIndexPlayed>\n"
                                                "  <hasPlayedStages>\n" +
                                                NewStageXml("1") + NewStageXml("2") +
                                                "  </hasPlayedStages>\n"
                                                "</LevelState>");
  EXPECT_EQ(store().GetString("PlayerSave"), kHead + "PlayerState" + kNamespaces +
                                                 "  <ownCars>\n"
                                                 "    <string>001</string>\n"
                                                 "  </ownCars>\n"
                                                 "  <selectedCarId>001</selectedCarId>\n"
                                                 "</PlayerState>");
  EXPECT_EQ(store().GetString("CurrencySave"), kHead + "CurrencyState" + kNamespaces +
                                                   "  <gem>0</gem>\n"
                                                   "  <spanner>10</spanner>\n"
                                                   "</CurrencyState>");
  // The volume is not stored until it is set; without the key it reads as 1. Missing records are
  // normal on a first start, so nothing is logged either.
  EXPECT_FALSE(store().HasKey("VolumeSave"));
  EXPECT_EQ(gm->GetVolumeValue(), 1);
  EXPECT_TRUE(log_.empty());
}

TEST_F(GameManagerTest, SecondStartReadsWithoutSaving) {
  GameManager* gm = Start();
  gm->SetGemAmount(1234, true);
  gm->SetSpannerDateTime(std::string("next"), std::nullopt, true);
  gm->EarnedCar("002", true);
  gm->SetSelectCar("002", true);
  gm->SetIndexPlayedStage(1, true);
  gm->SetVolume(-8.5f, true);

  gm = Start();
  EXPECT_FALSE(GameManager::UseDefaultSetting());
  EXPECT_TRUE(GameManager::LoadCompleted());
  EXPECT_EQ(writesDuringLoad(), 0u);
  EXPECT_EQ(gm->GetGemAount(), 1234);
  EXPECT_EQ(gm->GetSpannerAmount(), 10);
  // Starts with a value so that the check below proves the getter clears it when no last time is
  // stored.
  std::optional<std::string> next, last = "stale";
  gm->GetSpannerDateTime(next, last);
  EXPECT_EQ(next, "next");
  EXPECT_FALSE(last.has_value());
  EXPECT_EQ(gm->playerState.ownCars, (std::vector<std::string>{"001", "002"}));
  EXPECT_EQ(gm->GetBoardedCarId(), "002");
  EXPECT_EQ(gm->GetIndexPlayedStage(), 1);
  EXPECT_EQ(gm->GetVolumeValue(), -8.5f);
}

// Each operation runs twice with the same values, first without and then with saving.
TEST_F(GameManagerTest, SaveArgumentDecidesWhetherTheStoreIsWritten) {
  GameManager* gm = Start();
  const std::pair<const char*, std::function<void(bool)>> operations[] = {
      {"SetIndexPlayedStage", [&](bool save) { gm->SetIndexPlayedStage(3, save); }},
      {"SetSpannerAmount", [&](bool save) { gm->SetSpannerAmount(4, save); }},
      {"SetGemAmount", [&](bool save) { gm->SetGemAmount(5, save); }},
      {"SetSpannerDateTime", [&](bool save) { gm->SetSpannerDateTime("a", "b", save); }},
      {"EarnedCar", [&](bool save) { gm->EarnedCar("002", save); }},
      {"SetSelectCar", [&](bool save) { gm->SetSelectCar("002", save); }},
      {"SetVolume", [&](bool save) { gm->SetVolume(0.25f, save); }},
  };
  for (auto& [name, op] : operations) {
    auto before = store().writeCount();
    op(false);
    EXPECT_EQ(store().writeCount(), before) << name;
    op(true);
    // One write, although saving a record also renews its backup key. The value was already set by
    // the call before, so the write does not depend on something having changed.
    EXPECT_EQ(store().writeCount(), before + 1) << name;
  }
}

// The first start knows stage 1 alone, the second knows 0, 1 and 2. The two missing records are
// appended in a single write, which gives the order 1, 0, 2: existing records do not move to match
// the catalogue.
TEST_F(GameManagerTest, CatalogueThatGainedAStageAppendsItOnce) {
  levels_ = Levels({"1"});
  Start();
  levels_ = Levels({"0", "1", "2"});
  GameManager* gm = Start();
  EXPECT_EQ(writesDuringLoad(), 1u);
  ASSERT_EQ(gm->levelState.hasPlayedStages.size(), 3u);
  EXPECT_EQ(gm->levelState.hasPlayedStages[0].id, "1");
  EXPECT_EQ(gm->levelState.hasPlayedStages[1].id, "0") << "new records go at the end, in catalogue order";
  EXPECT_EQ(gm->levelState.hasPlayedStages[2].id, "2");
  EXPECT_FALSE(GameManager::UseDefaultSetting());

  levels_ = Levels({"2"});
  gm = Start();
  EXPECT_EQ(writesDuringLoad(), 0u);
  EXPECT_EQ(gm->levelState.hasPlayedStages.size(), 3u) << "records of removed stages stay";
}

TEST_F(GameManagerTest, SecondManagerDestroysItself) {
  GameManager* gm = Start();
  // The Ref empties when the object is destroyed, which has happened by the end of the next frame.
  // The copy's end must not clear the static instance, which still names the first manager.
  Ref<GameObject> copy = Make()->gameObject();
  world_->RunFrame(1.0 / 60);
  EXPECT_FALSE(copy);
  EXPECT_EQ(GameManager::instance(), gm);
  EXPECT_TRUE(GameManager::instanceExists);
}

TEST_F(GameManagerTest, SaveLeveForCurrentSceneKeepsTheBestScoreAndCrown) {
  // Scores are negative and the one nearer 0 wins, so -2500 beats -3000. For crowns the lower
  // number is better, and -1 means none yet. The two are kept apart: a faster run with a worse
  // crown improves the score alone.
  struct Case {
    const char* what;
    int oldScore, oldCrown;
    bool oldCompleted;
    int score, crown;
    int wantScore, wantCrown;
  } cases[] = {
      {"first finish keeps a negative score", 0, -1, false, -3050, 2, -3050, 2},
      {"slower and worse run", -3000, 1, true, -4000, 2, -3000, 1},
      {"faster run with a worse crown", -3000, 1, true, -2500, 3, -2500, 1},
      {"slower run with a better crown", -3000, 2, true, -3500, 0, -3000, 0},
  };
  for (const auto& c : cases) {
    GameManager* gm = Start();
    // Points into the manager's own state, so the old values set here are what the save compares
    // with, and the same record shows the result. The first row needs isCompleted false: compared
    // as numbers, the unplayed 0 would beat -3050.
    StageSaveState* record = gm->GetLevelSave("1");
    record->score = c.oldScore;
    record->crown = c.oldCrown;
    record->isCompleted = c.oldCompleted;
    const std::vector<bool> cubes{true, false, true};
    gm->SaveLeveForCurrentScene(c.score, cubes, c.crown);
    EXPECT_EQ(record->score, c.wantScore) << c.what;
    EXPECT_EQ(record->crown, c.wantCrown) << c.what;
    EXPECT_TRUE(record->isCompleted) << c.what;
    EXPECT_EQ(record->earnedBlueCube, cubes) << c.what;
    // Reads the stored text back, to show that the new result was saved and not just kept in
    // memory.
    EXPECT_EQ(SerializableHelper::Deserialize<LevelState>(store().GetString("LevelSave")), gm->levelState) << c.what;
    EXPECT_EQ(*gm->GetLevelSave("2"), StageSaveState("2")) << c.what;
    // Empties the store so that the next row begins with a first start.
    PlayerPrefs::Store().DeleteAll();
  }
}

TEST_F(GameManagerTest, SaveLeveForCurrentSceneOutsideAStageDoesNothing) {
  GameManager* gm = Start();
  // No stage in the catalogue has this scene name, so there is no record to save into: the state
  // and the write count must both stay as they were.
  world_->SetActiveScene(world_->CreateScene("Main", true));
  EXPECT_EQ(gm->GetCurrentSceneLevelItem(), nullptr);
  EXPECT_EQ(gm->GetLevelSaveForCurrentScene(), nullptr);
  const LevelState before = gm->levelState;
  auto writes = store().writeCount();
  gm->SaveLeveForCurrentScene(-100, {true, true, true}, 0);
  EXPECT_EQ(gm->levelState, before);
  EXPECT_EQ(store().writeCount(), writes);

  world_->SetActiveScene(stage_);
  EXPECT_EQ(gm->GetCurrentSceneLevelItem(), (*levels_)["1"]);
  EXPECT_EQ(gm->GetLevelSaveForCurrentScene(), gm->GetLevelSave("1"));
}

// Slot i of the result counts the stages whose crown is i, and -1 is not counted. Crowns 3, 1, 1,
// -1, -1 therefore give 0, 2, 0, 1.
TEST_F(GameManagerTest, GetAllCrownCountsBestGrades) {
  struct Case {
    std::vector<int> crowns;
    std::array<int, 4> want;
  } cases[] = {
      {{0, 0, 2, -1}, {2, 0, 1, 0}},
      {{}, {0, 0, 0, 0}},
      {{3, 1, 1, -1, -1}, {0, 2, 0, 1}},
  };
  GameManager* gm = Start();
  for (const auto& c : cases) {
    gm->levelState.hasPlayedStages.clear();
    for (int crown : c.crowns) {
      StageSaveState s;
      s.crown = crown;
      gm->levelState.hasPlayedStages.push_back(s);
    }
    EXPECT_EQ(gm->GetAllCrown(), c.want);
  }
}

// Unknown ids give null or false and no error. Car 002 is in the catalogue, so its data is found,
// but it has not been earned, so HasCar says no.
TEST_F(GameManagerTest, LookupsByIdTakeTheFirstMatchOrNothing) {
  GameManager* gm = Start();
  EXPECT_TRUE(gm->ContainedStage("2"));
  EXPECT_FALSE(gm->ContainedStage("9"));
  EXPECT_EQ(gm->GetLevelSave("9"), nullptr);
  EXPECT_FALSE(gm->IsCompleted("9"));
  EXPECT_EQ(gm->GetCarDataSet("002"), cars_->cars()[1]);
  EXPECT_EQ(gm->GetCarDataSet("999"), nullptr);
  EXPECT_TRUE(gm->HasCar("001"));
  EXPECT_FALSE(gm->HasCar("002"));
  EXPECT_EQ(gm->GetSelectedCar(), cars_->cars()[0]);
}

// Under the plain rule a selected car missing from the catalogue gives no car,
// and the stage's first frame has nothing to clone.
TEST_F(GameManagerTest, SelectedCarMissingFromTheCatalogueFallsBackToTheDefault) {
  GameManager* gm = Start();
  gm->SetSelectCar("999", true);
  // Together with the call on the next line this asks twice, which is what makes the single log
  // line below meaningful.
  ASSERT_NE(gm->GetSelectedCar(), nullptr);
  EXPECT_EQ(gm->GetSelectedCar()->id, "001");
  EXPECT_EQ(log_.size(), 1u) << "reported once, not on every call";
  EXPECT_EQ(gm->GetBoardedCarId(), "999") << "the saved choice is kept";

  // The store still holds 999 as the choice, so each of the following starts has to fall back
  // again, with a catalogue that lacks 001 and then with an empty one.
  cars_ = Cars({"005", "006"});
  gm = Start();
  ASSERT_NE(gm->GetSelectedCar(), nullptr);
  EXPECT_EQ(gm->GetSelectedCar()->id, "005") << "without the default car, the first car";

  cars_ = Cars({});
  gm = Start();
  EXPECT_EQ(gm->GetSelectedCar(), nullptr);
}

// Fills the two lists through the registered field readers, in the way authored data is read,
// instead of assigning them as Make() does. A wrong field name or asset path leaves a list empty.
TEST_F(GameManagerTest, AuthoredCatalogueReferencesLoad) {
  AssetDatabase::SetRoot(fs::path(VEXO_SOURCE_DIR) / "assets");
  RegisterDataTypes();
  const TypeInfo* type = TypeRegistry::Get().Find("GameManager");
  ASSERT_NE(type, nullptr);
  world_ = std::make_unique<World>();
  // Held back until the lists are read, since activation is when the manager uses them.
  world_->SuspendActivation();
  GameObject* go = GameObject::Create("GameManager");
  auto* gm = go->AddComponent<GameManager>();
  LoadContext ctx;
  for (const auto& field : type->fields) {
    if (field.name == "levelList") field.read(*gm, Json{{"asset", "data/level_list"}}, ctx);
    if (field.name == "carList") field.read(*gm, Json{{"asset", "data/car_list"}}, ctx);
  }
  world_->ResumeActivation();
  world_->ActivateTree(go);
  // Stops here if a field was not found or its asset not loaded; the checks below would otherwise
  // work without a catalogue.
  ASSERT_TRUE(gm->levelList && gm->carList);
  ASSERT_NE(gm->GetLevelSave("1"), nullptr);
  EXPECT_EQ(gm->GetSelectedCar()->id, "001");
}

// --- records that cannot be read ----------------------------------------------

struct Corruption {
  const char* what;
  // Gets the current good text and returns what to store in its place; some kinds of damage ignore
  // the argument.
  std::function<std::string(const std::string& good)> make;
};

// Four failures at different depths: XML that breaks off (40 characters take the closing tags of
// the stage list and the root), sound XML of another record, no XML, and the right root with a
// number that does not parse.
const Corruption kCorruptions[] = {
    {"truncated", [](const std::string& good) { return good.substr(0, good.size() - 40); }},
    {"foreign root", [](const std::string&) { return SerializableHelper::Serialize(PlayerState()); }},
    {"not XML", [](const std::string&) { return std::string("\x01\x02 not xml at all {"); }},
    {"bad value", [](const std::string&) { return std::string("<LevelState><levelIndexPlayed>x</levelIndexPlayed></LevelState>"); }},
};

TEST_F(GameManagerTest, UnreadableLevelSaveIsRestoredFromItsBackup) {
  for (const auto& c : kCorruptions) {
    GameManager* gm = Start();
    // The save with index 0. The next save moves it to the backup key, so a restored record is
    // recognised by its index being 0 again and not 1.
    const std::string previous = store().GetString("LevelSave");
    gm->SetIndexPlayedStage(1, true);  // the backup now holds the previous save
    EXPECT_EQ(store().GetString("LevelSave.backup"), previous) << c.what;
    const std::string player = store().GetString("PlayerSave"), wallet = store().GetString("CurrencySave");
    store().SetString("LevelSave", c.make(store().GetString("LevelSave")));
    log_.clear();

    gm = Start();
    EXPECT_EQ(gm->GetIndexPlayedStage(), 0) << c.what;
    EXPECT_EQ(gm->levelState.hasPlayedStages.size(), 2u) << c.what;
    // The good text is also written back under the main key, so the next start does not depend on
    // the backup.
    EXPECT_EQ(store().GetString("LevelSave"), previous) << c.what;
    EXPECT_FALSE(GameManager::UseDefaultSetting()) << c.what;
    EXPECT_TRUE(GameManager::LoadCompleted()) << c.what;
    EXPECT_EQ(log_.size(), 1u) << c.what;
    EXPECT_EQ(store().GetString("PlayerSave"), player) << c.what;
    EXPECT_EQ(store().GetString("CurrencySave"), wallet) << c.what;
    // Removes the records and their backups before the next kind of damage.
    store().DeleteAll();
  }
}

// With no copy to go back to, the bad text is kept word for word under the quarantine key and a
// new record is saved in its place. The player and currency records must come through unchanged.
TEST_F(GameManagerTest, UnreadableLevelSaveWithoutAReadableBackupIsQuarantined) {
  for (bool badBackup : {false, true}) {
    for (const auto& c : kCorruptions) {
      const std::string what = std::string(c.what) + (badBackup ? ", unreadable backup" : ", no backup");
      GameManager* gm = Start();
      gm->SetGemAmount(77, true);
      const std::string player = store().GetString("PlayerSave"), wallet = store().GetString("CurrencySave");
      const std::string corrupt = c.make(store().GetString("LevelSave"));
      store().SetString("LevelSave", corrupt);
      if (badBackup) {
        // Present but cut off, so the backup has to be read and refused as well; that must still
        // give a single log line.
        store().SetString("LevelSave.backup", "<LevelState><crown>");
      } else {
        store().DeleteKey("LevelSave.backup");
      }
      log_.clear();

      gm = Start();
      EXPECT_EQ(store().GetString("LevelSave.quarantine"), corrupt) << what;
      EXPECT_EQ(gm->levelState.hasPlayedStages.size(), 2u) << what;
      EXPECT_EQ(SerializableHelper::Deserialize<LevelState>(store().GetString("LevelSave")), gm->levelState) << what;
      ASSERT_EQ(log_.size(), 1u) << what;
      EXPECT_NE(log_[0].find("'LevelSave.quarantine'"), std::string::npos) << log_[0];
      EXPECT_TRUE(GameManager::LoadCompleted()) << what;
      EXPECT_EQ(gm->GetGemAount(), 77) << what;
      EXPECT_EQ(store().GetString("PlayerSave"), player) << what;
      EXPECT_EQ(store().GetString("CurrencySave"), wallet) << what;
      store().DeleteAll();
    }
  }
}

TEST_F(GameManagerTest, ALaterQuarantineKeepsTheEarlierOne) {
  Start();
  store().SetString("LevelSave", "first bad text");
  store().DeleteKey("LevelSave.backup");
  Start();
  store().SetString("LevelSave", "second bad text");
  // The start before saved a new record and with it a new backup. Left in place, it would bring
  // that record back and the second text would not be quarantined.
  store().DeleteKey("LevelSave.backup");
  Start();
  EXPECT_EQ(store().GetString("LevelSave.quarantine"), "first bad text");
  EXPECT_EQ(store().GetString("LevelSave.quarantine.2"), "second bad text");
}

// Every record has a backup from its first save on: a player record that was
// only ever written once (at the first start) still comes back.
TEST_F(GameManagerTest, RecordsSavedOnceHaveABackupToo) {
  GameManager* gm = Start();
  const PlayerState first = gm->playerState;
  // After a single save there is no older text, so the backup is a copy of the record itself.
  for (const char* key : {"LevelSave", "PlayerSave", "CurrencySave"}) {
    EXPECT_EQ(store().GetString(std::string(key) + ".backup"), store().GetString(key)) << key;
  }
  store().SetString("PlayerSave", "<PlayerState><ownCars>");
  log_.clear();
  gm = Start();
  EXPECT_EQ(gm->playerState, first);
  EXPECT_FALSE(store().HasKey("PlayerSave.quarantine"));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("restored the previous save"), std::string::npos) << log_[0];
}

// Each record is judged alone, so two damaged records give two log lines. The backups are from
// before the last save, which is why car 002 and the 500 gems are gone afterwards.
TEST_F(GameManagerTest, UnreadablePlayerAndWalletRecordsAreHandledAlike) {
  GameManager* gm = Start();
  gm->EarnedCar("002", true);
  gm->SetGemAmount(500, true);
  store().SetString("PlayerSave", "<PlayerState><ownCars>");
  store().SetString("CurrencySave", "<Wallet/>");
  log_.clear();
  gm = Start();
  EXPECT_EQ(gm->playerState.ownCars, (std::vector<std::string>{"001"})) << "restored from the save before";
  EXPECT_EQ(gm->GetGemAount(), 0);
  EXPECT_EQ(log_.size(), 2u);

  store().SetString("PlayerSave", "garbage");
  // Takes away the good copy, so this second round must quarantine and begin anew where the first
  // one restored.
  store().DeleteKey("PlayerSave.backup");
  log_.clear();
  gm = Start();
  EXPECT_EQ(store().GetString("PlayerSave.quarantine"), "garbage");
  EXPECT_EQ(gm->playerState, PlayerState());
  EXPECT_EQ(SerializableHelper::Deserialize<PlayerState>(store().GetString("PlayerSave")), PlayerState());
  EXPECT_EQ(log_.size(), 1u);
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

// Used to make records of great length: 100,000 copies of a 20-character car entry come to 2 MB,
// which is refused as too long before the entries are counted.
std::string Repeated(const std::string& item, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += item;
  return out;
}

// The id goes in unescaped, so a case can put broken bytes there, and `inside` is raw XML for
// further fields. Fields left out are not an error: a record with just an id is read.
std::string StageXml(const std::string& id, const std::string& inside) {
  return "<StageSaveState><id>" + id + "</id>" + inside + "</StageSaveState>";
}

// Stored values that the game never writes. Each is tried with a good backup
// (which comes back) and without one (the record is mended, or started anew
// when it does not read at all).
struct OutOfRange {
  const char* what;
  // The store key of the damaged record; BackupKey and QuarantineKey derive their keys from it.
  const char* key;
  // Replaces the whole stored record, so what it leaves out is lost from it too.
  std::string text;
  const char* logged;  // what the log line says about it
  std::function<void(GameManager&)> mended;  // the record without a good copy; null: started anew
};

// Mending changes the bad value and keeps the rest of the record. Numbers go back to a value the
// game could have written, an overlong time is dropped, repeated entries after the first are
// removed and long lists are cut. A text that cannot be read as a record has no mended state, so
// its check is null.
const OutOfRange kOutOfRange[] = {
    {"negative gems", "CurrencySave", "<CurrencyState><gem>-5000</gem><spanner>4</spanner></CurrencyState>",
     "gem -5000 is below 0",
     [](GameManager& gm) {
       EXPECT_EQ(gm.GetGemAount(), 0);
       // The other field of the same record keeps its stored value, 4, and does not fall back to
       // the 10 of a new one.
       EXPECT_EQ(gm.GetSpannerAmount(), 4);
     }},
    {"gems at INT_MIN", "CurrencySave", "<CurrencyState><gem>-2147483648</gem></CurrencyState>", "gem -2147483648",
     [](GameManager& gm) { EXPECT_EQ(gm.GetGemAount(), 0); }},
    {"negative spanners", "CurrencySave", "<CurrencyState><gem>9</gem><spanner>-5000</spanner></CurrencyState>",
     "spanner -5000 is below 0",
     [](GameManager& gm) {
       EXPECT_EQ(gm.GetSpannerAmount(), 0);
       EXPECT_EQ(gm.GetGemAount(), 9);
     }},
    {"a spanner time of 10 KB", "CurrencySave",
     "<CurrencyState><nextSpannerTime>" + std::string(10000, '9') + "</nextSpannerTime></CurrencyState>",
     "nextSpannerTime is 10000 bytes long",
     [](GameManager& gm) { EXPECT_FALSE(gm.currencyState.nextSpannerTime); }},
    {"stage index at INT_MIN", "LevelSave", "<LevelState><levelIndexPlayed>-2147483648</levelIndexPlayed></LevelState>",
     "levelIndexPlayed -2147483648 is below 0", [](GameManager& gm) { EXPECT_EQ(gm.GetIndexPlayedStage(), 0); }},
    {"stage index past the catalogue", "LevelSave", "<LevelState><levelIndexPlayed>99999</levelIndexPlayed></LevelState>",
     "levelIndexPlayed 99999 is past the catalogue's last stage (1)",
     [](GameManager& gm) { EXPECT_EQ(gm.GetIndexPlayedStage(), 0); }},
    {"crown 77", "LevelSave",
     "<LevelState><hasPlayedStages>" + StageXml("1", "<isCompleted>true</isCompleted><crown>77</crown>") +
         "</hasPlayedStages></LevelState>",
     "hasPlayedStages[0].crown 77 is outside -1..3",
     [](GameManager& gm) {
       // Too high a crown becomes 3, not -1, because -1 would say that the stage has no grade. In
       // the next case -3 does become -1.
       EXPECT_EQ(gm.GetLevelSave("1")->crown, 3) << "the finish is kept, at the lowest grade";
       EXPECT_TRUE(gm.IsCompleted("1"));
     }},
    {"crown -3", "LevelSave",
     "<LevelState><hasPlayedStages>" + StageXml("1", "<crown>-3</crown>") + "</hasPlayedStages></LevelState>",
     "crown -3 is outside -1..3", [](GameManager& gm) { EXPECT_EQ(gm.GetLevelSave("1")->crown, -1); }},
    {"a positive score", "LevelSave",
     "<LevelState><hasPlayedStages>" + StageXml("1", "<score>500</score>") + "</hasPlayedStages></LevelState>",
     "hasPlayedStages[0].score 500 is above 0", [](GameManager& gm) { EXPECT_EQ(gm.GetLevelSave("1")->score, 0); }},
    {"an empty stage id", "LevelSave",
     "<LevelState><hasPlayedStages>" + StageXml("", "") + StageXml("2", "<crown>1</crown>") +
         "</hasPlayedStages></LevelState>",
     "hasPlayedStages[0].id is empty",
     [](GameManager& gm) {
       // The nameless record is dropped and stage 2 moves to the front. Stage 1 then has no
       // record, so loading appends one, which brings the size back to 2.
       ASSERT_EQ(gm.levelState.hasPlayedStages.size(), 2u);
       EXPECT_EQ(gm.levelState.hasPlayedStages[0].id, "2");
       EXPECT_EQ(gm.levelState.hasPlayedStages[0].crown, 1);
       EXPECT_EQ(gm.levelState.hasPlayedStages[1].id, "1") << "the catalogue's stage is added again";
     }},
    {"a stage twice", "LevelSave",
     "<LevelState><hasPlayedStages>" + StageXml("2", "<crown>1</crown>") + StageXml("2", "<crown>0</crown>") +
         "</hasPlayedStages></LevelState>",
     "hasPlayedStages[1].id '2' is there twice",
     [](GameManager& gm) {
       // One of the two records for stage 2 is dropped and the missing stage 1 is added. The first
       // wins by position, even though the second holds the better crown, 0.
       ASSERT_EQ(gm.levelState.hasPlayedStages.size(), 2u);
       EXPECT_EQ(gm.GetLevelSave("2")->crown, 1) << "the first, which lookups found";
     }},
    {"2,000 stage records", "LevelSave",
     "<LevelState><hasPlayedStages>" + [] {
       std::string stages;
       // Distinct ids, so the length of the list is the problem that gets reported and not a
       // repeated stage.
       for (int i = 0; i < 2000; ++i) stages += StageXml("s" + std::to_string(i), "");
       return stages;
     }() + "</hasPlayedStages></LevelState>",
     "hasPlayedStages has 2000 entries (at most 1000)",
     [](GameManager& gm) {
       // The limit is 1000 and two catalogue stages lack a record, so 998 are kept: s0 to s997 at
       // indexes 0 to 997, then stage 1 at 998 and stage 2 at 999.
       ASSERT_EQ(gm.levelState.hasPlayedStages.size(), 1000u) << "room kept for the catalogue's two";
       EXPECT_EQ(gm.levelState.hasPlayedStages[997].id, "s997");
       EXPECT_EQ(gm.levelState.hasPlayedStages[998].id, "1");
     }},
    {"200,000 stage records (22 MB)", "LevelSave",
     "<LevelState><hasPlayedStages>" + Repeated(NewStageXml("9"), 200000) + "</hasPlayedStages></LevelState>",
     "too long for a record", nullptr},
    {"200 cubes on a stage", "LevelSave",
     "<LevelState><hasPlayedStages>" +
         StageXml("1", "<earnedBlueCube>" + Repeated("<boolean>true</boolean>", 200) + "</earnedBlueCube>") +
         "</hasPlayedStages></LevelState>",
     "hasPlayedStages[0].earnedBlueCube has 200 entries",
     [](GameManager& gm) { EXPECT_EQ(gm.GetLevelSave("1")->earnedBlueCube.size(), 64u); }},
    {"a car owned twice", "PlayerSave",
     "<PlayerState><ownCars><string>001</string><string>002</string><string>001</string></ownCars>"
     "<selectedCarId>002</selectedCarId></PlayerState>",
     "ownCars[2] '001' is there twice",
     [](GameManager& gm) {
       // The third entry repeats the first and is removed, while the selection in the same record
       // is left as it was.
       EXPECT_EQ(gm.playerState.ownCars, (std::vector<std::string>{"001", "002"}));
       EXPECT_EQ(gm.GetBoardedCarId(), "002");
     }},
    {"100,000 owned cars", "PlayerSave",
     "<PlayerState><ownCars>" + Repeated("<string>001</string>", 100000) + "</ownCars></PlayerState>",
     "too long for a record", nullptr},
    {"5,000 owned cars", "PlayerSave",
     "<PlayerState><ownCars>" + [] {
       std::string cars;
       // Comes to about 109 KB, which is still read as a record, so this case reaches the limit on
       // entries and not the one on length.
       for (int i = 0; i < 5000; ++i) cars += "<string>c" + std::to_string(i) + "</string>";
       return cars;
     }() + "</ownCars></PlayerState>",
     "ownCars has 5000 entries (at most 1000)",
     [](GameManager& gm) { EXPECT_EQ(gm.playerState.ownCars.size(), 1000u); }},
    {"a selected car id on two lines", "PlayerSave", "<PlayerState><selectedCarId>00\n2</selectedCarId></PlayerState>",
     "selectedCarId holds a control character", [](GameManager& gm) { EXPECT_EQ(gm.GetBoardedCarId(), "001"); }},
    {"invalid UTF-8", "PlayerSave", "<PlayerState><selectedCarId>\xff\xfe</selectedCarId></PlayerState>",
     "not valid UTF-8", nullptr},
    {"a document type", "CurrencySave",
     "<?xml version=\"1.0\"?><!DOCTYPE CurrencyState [<!ENTITY g \"9999\">]><CurrencyState><gem>5</gem></CurrencyState>",
     "no document type", nullptr},
};

// Runs every case twice. With a good backup the stored text must return exactly; without one the
// bad text goes to quarantine and the mended or new record takes its place.
TEST_F(GameManagerTest, ValuesOutOfRangeAreTreatedLikeDamage) {
  for (const bool withBackup : {true, false}) {
    for (const OutOfRange& c : kOutOfRange) {
      const std::string what = std::string(c.what) + (withBackup ? ", good backup" : ", no good copy");
      GameManager* gm = Start();
      gm->SetGemAmount(120, true);
      // Read before the damage: this is the text that has to be back under the main key later.
      const std::string good = store().GetString(GameManager::BackupKey(c.key));
      store().SetString(c.key, c.text);
      // The backup gets the same bad text, so both copies fail for the same reason and neither can
      // be restored.
      if (!withBackup) store().SetString(GameManager::BackupKey(c.key), c.text);
      log_.clear();
      SaveNotice::Take();

      gm = Start();
      ASSERT_TRUE(GameManager::LoadCompleted()) << what;
      ASSERT_EQ(log_.size(), 1u) << what;
      EXPECT_NE(log_[0].find(c.logged), std::string::npos) << what << "\n" << log_[0];
      EXPECT_NE(log_[0].find(c.key), std::string::npos) << what << "\n" << log_[0];
      if (withBackup) {
        EXPECT_EQ(store().GetString(c.key), good) << what;
        EXPECT_EQ(SaveNotice::Take(), SaveNotice::Restored) << what;
      } else {
        // The text is kept even when most of the record could be mended, since mending drops or
        // changes some of it.
        EXPECT_EQ(store().GetString(GameManager::QuarantineKey(c.key)), c.text) << what;
        if (c.mended) {
          c.mended(*gm);
        } else {
          EXPECT_EQ(gm->playerState, PlayerState()) << what;
        }
        EXPECT_EQ(SaveNotice::Take(), SaveNotice::PartlyLost) << what;
      }
      // Whatever came of it is inside the ranges, stored, and read cleanly next time.
      EXPECT_EQ(RecordProblem(gm->levelState, levels_.get()), std::nullopt) << what;
      EXPECT_EQ(RecordProblem(gm->playerState, cars_.get()), std::nullopt) << what;
      EXPECT_EQ(RecordProblem(gm->currencyState), std::nullopt) << what;
      log_.clear();
      Start();
      // The message reads log_[0] only when the check fails, and then the log has at least one
      // line. No log and no write on this start show that the repaired record was itself stored.
      EXPECT_TRUE(log_.empty()) << what << "\n" << log_[0];
      EXPECT_EQ(writesDuringLoad(), 0u) << what;
      PlayerPrefs::Close();
      // Emptying the store would not be enough: the last start left a file copy with readable
      // records, from which the next case could be restored. The store is closed first because its
      // files are deleted.
      fs::remove_all(dir_);
      fs::create_directories(dir_);
    }
  }
}

// Damage that took a record and its backup together (they often sit in one
// page of the file): the copy of the last clean start still has the record,
// and that copy is not replaced by the damaged store.
TEST_F(GameManagerTest, ARecordDamagedWithItsBackupComesBackFromTheLastCleanStart) {
  const struct {
    const char* what;
    std::string record, backup;
  } cases[] = {
      {"both unreadable", "<LevelState><hasPlay", "\x01\x02garbage"},
      {"both out of range", "<LevelState><levelIndexPlayed>-7</levelIndexPlayed></LevelState>",
       "<LevelState><levelIndexPlayed>99999</levelIndexPlayed></LevelState>"},
      {"invalid UTF-8 and a document type", "<LevelState><hasPlayedStages>" + StageXml("1\xc0", "") + "</hasPlayedStages></LevelState>",
       "<!DOCTYPE LevelState><LevelState/>"},
  };
  // The copy is a file beside the store that holds the store as a whole, unlike the backup keys,
  // which lie inside the store and can be damaged with it.
  const fs::path copy = BackupPathOf(dir_ / KeyValueStore::kFileName);
  for (const auto& c : cases) {
    GameManager* gm = Start();
    gm->SaveLeveForCurrentScene(-3050, {true, false, true}, 1);  // a finished stage
    // The first start opened the store before the run was saved, so it takes this second one for
    // the copy to contain the finished stage.
    gm = Start();                                                 // this start's copy has it
    const LevelState finished = gm->levelState;
    std::ifstream in(copy, std::ios::binary);
    // Kept to compare byte for byte after the damaged start.
    const std::string copyBytes{std::istreambuf_iterator<char>(in), {}};
    // Spoils the record and its backup in one call, which leaves the file copy as the only source
    // for the finished stage.
    store().SetStrings({{"LevelSave", c.record}, {"LevelSave.backup", c.backup}});
    log_.clear();
    SaveNotice::Take();

    gm = Start();
    EXPECT_EQ(gm->levelState, finished) << c.what;
    EXPECT_TRUE(gm->IsCompleted("1")) << c.what;
    EXPECT_EQ(SaveNotice::Take(), SaveNotice::Restored) << c.what;
    ASSERT_EQ(log_.size(), 1u) << c.what;
    EXPECT_NE(log_[0].find("restored it from the copy of an earlier start"), std::string::npos) << log_[0];
    std::ifstream again(copy, std::ios::binary);
    // Opening a damaged store must leave the copy alone; otherwise the last good version would be
    // overwritten just when it was needed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), copyBytes) << c.what;
    // The restored record is put under both keys, so the damaged backup does not remain behind it.
    EXPECT_EQ(store().GetString("LevelSave.backup"), store().GetString("LevelSave")) << c.what;
    PlayerPrefs::Close();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

// Infinity is a legal float to store but is reported as not a number all the same. The volume then
// stays at 1, the value it has when nothing is stored.
TEST_F(GameManagerTest, AVolumeThatIsNotANumberLeavesTheVolumeAsItWas) {
  Start();
  store().SetFloat("VolumeSave", std::numeric_limits<float>::infinity());
  log_.clear();
  GameManager* gm = Start();
  EXPECT_EQ(gm->GetVolumeValue(), 1);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("'VolumeSave' is not a number"), std::string::npos) << log_[0];
}

}  // namespace
}  // namespace vexo
