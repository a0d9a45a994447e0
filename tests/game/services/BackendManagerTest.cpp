/*
 * Runs BackendManager against the embedded local service, covering the word filter, login, naming,
 * score boards and the device credential. The set-up selects the transport before a test opens its
 * manager, and the fixture's in-memory store stands for the install, so managers opened one after
 * another in a test share one account. Requests are answered in later frames, so tests queue them,
 * call Settle and only then read names, notices or rows. Rivals come from a second client on the
 * same database file, which is how taken names and rankings arise.
 */
#include <gtest/gtest.h>

#include <cctype>

#include <filesystem>
#include <unistd.h>

#include "game/data/GameManager.h"
#include "game/services/BackendConfig.h"
#include "game/services/BackendTransport.h"
#include "game/services/protocol/BackendProtocol.h"
#include "tests/game/services/BackendFixture.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// The manager on the embedded local service, its database in a fresh temporary file.
class BackendManagerTest : public testing::BackendFixture {
 protected:
  // The base set-up comes first because it binds the preferences. UseService has to run before a
  // test calls OpenManager, as a manager works on the transport chosen by then.
  void SetUp() override {
    BackendFixture::SetUp();
    // The process id and test name keep tests that run at the same time in separate folders.
    // Removing the folder first clears what an aborted run with the same id may have left.
    dir = fs::temp_directory_path() / ("vexo-backend-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    BackendManager::UseService("local", dir);
  }
  // The base tear-down destroys the managers and resets the transport, so it has to finish before
  // the folder holding their database is deleted.
  void TearDown() override {
    BackendFixture::TearDown();
    fs::remove_all(dir);
  }

  // Another device on the same service: its own credential, straight through a client.
  std::unique_ptr<BackendClient> OtherClient(const std::string& credential, const std::string& name) {
    // The file name has to be the one the local service uses inside dir. With another name the two
    // sides would not see each other's names and scores.
    auto client = std::make_unique<BackendClient>(MakeLocalTransport(dir / "leaderboard.db"), 5000);
    client->Login({credential, BackendConfig::titleID, true, true}, {}, {});
    client->UpdateDisplayName(name, {}, {});
    // No manager drives this client from the world's frames, so it is waited for and polled by
    // hand. On return the name is already claimed.
    client->WaitIdle();
    client->Poll();
    return client;
  }

  fs::path dir;
};

TEST_F(BackendManagerTest, ReadsTheWordListAtCreation) {
  BackendManager* manager = OpenManager();
  EXPECT_FALSE(manager->slangList.empty()) << "assets/text/badwords.txt";
  EXPECT_EQ(manager->userName, "TestPlayer");
  EXPECT_TRUE(manager->userId.empty());
}

TEST_F(BackendManagerTest, WordListPiecesMatchAsExactSubstrings) {
  BackendManager* manager = OpenManager();
  // Creating the manager has already filled the list from the asset, so it is emptied to leave
  // only the words given here.
  manager->slangList.clear();
  manager->ReadSlangList("foo,bar");
  EXPECT_EQ(manager->slangList, (std::vector<std::string>{"foo", "bar"}));
  EXPECT_TRUE(manager->SlangFiltering("xfoox"));
  EXPECT_TRUE(manager->SlangFiltering("bar1"));
  EXPECT_FALSE(manager->SlangFiltering("Foo")) << "case-sensitive";
  EXPECT_FALSE(manager->SlangFiltering("ba r"));

  manager->slangList.clear();
  manager->ReadSlangList("foo,");  // a trailing comma leaves an empty piece
  EXPECT_EQ(manager->slangList.size(), 2u);
  // The empty piece is a substring of every text, so the filter now flags whatever it is given,
  // even an empty name.
  EXPECT_TRUE(manager->SlangFiltering("anything"));
  EXPECT_TRUE(manager->SlangFiltering(""));
}

TEST_F(BackendManagerTest, FirstLoginGivesTheNewAccountAReadableNameFromItsId) {
  BackendManager* manager = OpenManager();
  EXPECT_FALSE(BackendManager::GetLoginCompleted());
  manager->DoAutoLogin();
  EXPECT_FALSE(BackendManager::GetLoginCompleted()) << "the answer arrives in a later frame";
  Settle(manager);
  EXPECT_TRUE(BackendManager::GetLoginCompleted());
  EXPECT_TRUE(BackendManager::GetLoginSuccessed());
  ASSERT_EQ(manager->GetUserID().size(), 16u);
  // The expected name is "Racer" plus the first six characters of the id in upper case: an id
  // starting with ab12cd gives RacerAB12CD. The cast keeps toupper within its defined range where
  // char is signed.
  std::string tag = manager->GetUserID().substr(0, 6);
  for (char& c : tag) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(manager->GetUserName(), "Racer" + tag);

  // The same install logs into the same account, which now carries that name.
  const std::string id = manager->GetUserID();
  // The list is cleared along with the object, or TearDown would destroy the same manager again
  // through a dangling pointer. The bound preferences stay, so the next manager finds the same
  // credential.
  DestroyImmediate(manager->gameObject());
  managers.clear();
  BackendManager* again = OpenManager();
  LogIn(again);
  EXPECT_EQ(again->GetUserID(), id);
  EXPECT_EQ(again->GetUserName(), "Racer" + tag);
  EXPECT_TRUE(notices.empty());
}

TEST_F(BackendManagerTest, NameChangesAndATakenNameKeepsTheOldOne) {
  // The other device has to claim its name before the manager asks for it, otherwise there is no
  // conflict to report.
  auto other = OtherClient("another-device-credential-0001", "Taken");
  BackendManager* manager = OpenManager();
  LogIn(manager);
  int updates = 0;
  manager->onUpdateName.Subscribe([&] { ++updates; });

  manager->SubmitNameButton("Racer");
  Settle(manager);
  EXPECT_EQ(manager->GetUserName(), "Racer");
  EXPECT_EQ(updates, 1);

  manager->SubmitNameButton("Taken");
  Settle(manager);
  EXPECT_EQ(manager->GetUserName(), "Racer");
  // The count is still 1, so a refused name must not raise onUpdateName.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(notices, (std::vector<std::string>{"text:failedNameAlreadyExist"}));

  manager->SubmitNameButton(std::string(40, 'x'));  // refused for another reason
  Settle(manager);
  // Only the last notice is checked, because the list still holds the one for the taken name.
  EXPECT_EQ(notices.back(), "text:errorText");
  EXPECT_EQ(manager->GetUserName(), "Racer");
}

TEST_F(BackendManagerTest, ScoresKeepTheBestAndBoardsRankBestFirst) {
  auto other = OtherClient("another-device-credential-0002", "Rival");
  // Scores are negative and the greater one wins, so -2000 ranks above -3000. Waiting is enough
  // here, as no handler needs the answer.
  other->UpdateStatistics({{"Stage3Leaderboard", -3000}}, {}, {});
  other->WaitIdle();
  BackendManager* manager = OpenManager();
  LogIn(manager);

  manager->SubmitScore("Stage3Leaderboard", -5000);
  manager->SubmitScore("Stage3Leaderboard", -2000);
  manager->SubmitScore("Stage3Leaderboard", -4000);  // slower: the best stays
  manager->SubmitScore("Stage-1Leaderboard", -1000);  // a stage without a catalogue entry
  Settle(manager);

  // Of -5000, -2000 and -4000 the service must keep -2000, whatever the order of submission. That
  // puts the player at position 0, ahead of the rival at position 1, since positions count from
  // zero.
  auto rows = Board(manager, "Stage3Leaderboard");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].playerId, manager->GetUserID());
  EXPECT_EQ(rows[0].statValue, -2000);
  EXPECT_EQ(rows[0].displayName, manager->GetUserName());
  EXPECT_EQ(rows[0].position, 0);
  EXPECT_EQ(rows[1].displayName, "Rival");
  EXPECT_EQ(rows[1].statValue, -3000);
  EXPECT_EQ(rows[1].position, 1);

  bool failed = false;
  // Board() would report the refusal as a test failure, so the request is made directly with a
  // handler that expects the error. The flag is captured by reference and stays alive through
  // Settle.
  manager->RequestLeaderboard(
      "Stage-1Leaderboard", [](const auto&) { ADD_FAILURE() << "no such board"; },
      [&](const BackendError& e) { failed = e.errorCode == backend::kInvalidStatistic; });
  Settle(manager);
  EXPECT_TRUE(failed);
}

TEST_F(BackendManagerTest, LoginSubmitsTheStoredBestOfEveryCompletedStage) {
  std::vector<LevelItem> items(3);
  for (int i = 0; i < 3; ++i) {
    items[size_t(i)].id = std::to_string(i);
    items[size_t(i)].sceneName = "Stage" + std::to_string(i);
    // The numbering starts one above the id, which shows that boards are named after
    // levelNumbering: the save of level "0" is expected on Stage1Leaderboard.
    items[size_t(i)].levelNumbering = i + 1;
  }
  auto* game = GameObject::Create("GameManager")->AddComponent<GameManager>();
  game->levelList = std::make_shared<const LevelList>(std::move(items));
  game->Load();
  game->GetLevelSave("0")->isCompleted = true;
  game->GetLevelSave("0")->score = -4321;
  game->GetLevelSave("1")->score = -1111;  // played, never finished
  game->GetLevelSave("2")->isCompleted = true;
  game->GetLevelSave("2")->score = -20101;

  BackendManager* manager = OpenManager();
  LogIn(manager);
  // at(0) throws on an empty board, so a score that was not submitted fails the test instead of
  // reading past the end.
  EXPECT_EQ(Board(manager, "Stage1Leaderboard").at(0).statValue, -4321);
  EXPECT_TRUE(Board(manager, "Stage2Leaderboard").empty());
  EXPECT_EQ(Board(manager, "Stage3Leaderboard").at(0).statValue, -20101);
  // The fixture destroys only the managers it opened, so this object has to be removed here.
  DestroyImmediate(game->gameObject());
}

TEST_F(BackendManagerTest, TheCredentialIsRandomAndKept) {
  const std::string first = BackendManager::DeviceCredential();
  EXPECT_EQ(first.size(), 64u);
  EXPECT_EQ(BackendManager::DeviceCredential(), first);
  EXPECT_EQ(prefs.GetString(BackendManager::kCredentialKey), first);
  KeyValueStore otherInstall(":memory:");
  PlayerPrefs::Bind(&otherInstall);
  EXPECT_NE(BackendManager::DeviceCredential(), first);
  // The second store dies at the end of this body, before TearDown runs its last frame, so the
  // preferences must point back to the fixture's store by then.
  PlayerPrefs::Bind(&prefs);
}

}  // namespace
}  // namespace vexo
