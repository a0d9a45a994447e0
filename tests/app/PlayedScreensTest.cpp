// The screens a player reads, played in a real window under Xvfb (WindowGame):
// the win screen's rewards and buttons and a retry with no spanner left; the
// leaderboards of an empty, a one-row and a full board; the shop to a player
// short of gems; a refused name; the back key from the help page. What is
// checked is what the state lists as drawn (texts) and clickable (buttons).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "WindowGame.h"
#include "engine/storage/KeyValueStore.h"
#include "game/data/CurrencyState.h"
#include "game/data/LevelState.h"
#include "game/data/SerializableHelper.h"
#include "game/services/protocol/SqliteLeaderboardStore.h"
#include "game/wallet/WallClock.h"

namespace {

using State = nlohmann::json;
namespace fs = std::filesystem;

// A player past the first start, on the stage at catalogue position `stage`,
// with `gems` and `spanners` and the next spanner a day away (the restore
// clock adds none while the test runs).
void WriteSave(const fs::path& saveDir, int stage, int gems, int spanners) {
  fs::create_directories(saveDir);
  vexo::KeyValueStore store(saveDir / vexo::KeyValueStore::kFileName);
  vexo::LevelState levels;
  levels.levelIndexPlayed = stage;
  store.SetString("LevelSave", vexo::SerializableHelper::Serialize(levels));
  vexo::CurrencyState wallet;
  wallet.gem = gems;
  wallet.spanner = spanners;
  const auto now = vexo::WallClock::Now();
  wallet.nextSpannerTime = vexo::WallClock::Format(now + std::chrono::hours(24));
  wallet.lastSpannerTime = vexo::WallClock::Format(now);
  store.SetString("CurrencySave", vexo::SerializableHelper::Serialize(wallet));
}

// The drawn text whose path ends with `suffix` (null when none is drawn).
const State* TextAt(const State& s, const std::string& suffix) {
  const auto texts = s.find("texts");
  if (texts == s.end() || !texts->is_array()) return nullptr;
  for (const State& t : *texts) {
    if (t.value("path", std::string()).ends_with(suffix)) return &t;
  }
  return nullptr;
}
std::string TextOf(const State& s, const std::string& suffix) {
  const State* t = TextAt(s, suffix);
  return t ? t->value("text", std::string()) : std::string();
}
WindowGame::Condition Drawn(const std::string& suffix) {
  return [suffix](const State& s) { return TextAt(s, suffix) != nullptr; };
}
// The gems a reward line adds: the number after its last '+'.
int RewardOf(const std::string& line) {
  const auto plus = line.rfind('+');
  return plus == std::string::npos ? -1 : std::atoi(line.c_str() + plus + 1);
}
int RowsDrawn(const State& s) {
  int rows = 0;
  for (const State& t : s.value("texts", State::array())) {
    const std::string path = t.value("path", std::string());
    rows += path.find("/RankRow") != std::string::npos && path.ends_with("/Name") ? 1 : 0;
  }
  return rows;
}

// The first shop card's buy button on show ("" when none).
std::string FirstPriceButton(const State& s) {
  for (const State& button : s.value("buttons", State::array())) {
    const std::string path = button.value("path", std::string());
    if (path.find("/ShopItem") != std::string::npos && path.ends_with("/Buy")) return path;
  }
  return "";
}

fs::path RunDir(const std::string& name) {
  const auto dir = fs::temp_directory_path() / ("vexo-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  return dir;
}

TEST(PlayedScreens, TheWinScreenListsItsRewardsAndARetryWithoutASpannerIsRefused) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (CTest runs it under xvfb-run)";
  const auto dir = RunDir("played-win");
  WriteSave(dir / "save", 1, 0, 1);  // the race start spends the last spanner
  WindowGame game(dir);
  ASSERT_TRUE(game.Start({"--scene", "TestStage", "--lang", "en", "--autopilot"}));
  ASSERT_TRUE(game.WaitFor("the finish", WindowGame::RaceIs("Win"), 120));
  EXPECT_EQ(game.state()["save"].value("spanners", -1), 0);

  // The crown line, then the cube line; each stays listed once its line faded.
  ASSERT_TRUE(game.WaitFor("both rewards listed", Drawn("Rewards/CubeReward/Text"), 60));
  ASSERT_TRUE(game.WaitFor("the gems counted", [](const State& s) {
    return TextOf(s, "Wallet/Panel/Gems/Count") == std::to_string(s["save"].value("gems", -1));
  }));
  const State& s = game.state();
  const std::string crownLine = TextOf(s, "Rewards/CrownReward/Text");
  const std::string cubeLine = TextOf(s, "Rewards/CubeReward/Text");
  EXPECT_NE(crownLine.find("driving"), std::string::npos) << crownLine;
  EXPECT_NE(cubeLine.find("Collect cube"), std::string::npos) << cubeLine;
  EXPECT_EQ(RewardOf(crownLine) + RewardOf(cubeLine), s["save"].value("gems", -1)) << "the lines add up to the wallet";
  for (const auto& [button, caption] : {std::pair{"WinScreen/BottomButtons/Retry", "Retry"},
                                        std::pair{"WinScreen/BottomButtons/Menu", "Menu"}}) {
    const State* b = WindowGame::Button(s, button);
    ASSERT_TRUE(b) << button;
    EXPECT_EQ(b->value("label", std::string()), caption);
    EXPECT_EQ(TextOf(s, std::string(button) + "/Label"), caption) << "the caption is drawn";
  }
  ASSERT_TRUE(game.Screenshot("win-rewards"));

  // No spanner left: the retry says so and the player stays on the screen.
  ASSERT_TRUE(game.Click("WinScreen/BottomButtons/Retry"));
  ASSERT_TRUE(game.WaitFor("the refusal", WindowGame::Settled("Notice/OkButton", 10)));
  EXPECT_EQ(TextOf(game.state(), "Notice/Window/Message"), "Not enough spanner.");
  ASSERT_TRUE(game.Screenshot("retry-refused"));
  ASSERT_TRUE(game.Click("Notice/OkButton"));
  ASSERT_TRUE(game.WaitFor("the win screen again", WindowGame::Shows("WinScreen/BottomButtons/Retry")));
  EXPECT_EQ(game.state().value("scene", std::string()), "TestStage");
  EXPECT_EQ(game.state().value("race", std::string()), "Win");
  game.Finish();
  if (!HasFailure()) fs::remove_all(dir);
}

// Boards of the catalogue's second, third and fourth stages: empty, one row, full.
void WriteBoards(const fs::path& saveDir) {
  fs::create_directories(saveDir);
  vexo::backend::SqliteLeaderboardStore store(saveDir / "leaderboard.db");
  auto player = [&](const std::string& id, const std::string& name) {
    store.FindOrCreatePlayer("credential-digest-" + id, id, true);
    store.SetDisplayName(id, name);
  };
  player("00aa00aa00aa0001", "SnowQueen");
  store.SubmitBest("Stage2Leaderboard", "00aa00aa00aa0001", -2950);
  for (int i = 1; i <= 50; ++i) {
    const std::string id = "00bb00bb00bb" + std::to_string(1000 + i);
    player(id, "Racer" + std::to_string(i));
    store.SubmitBest("Stage3Leaderboard", id, -(3000 + 17 * i));
  }
}

TEST(PlayedScreens, BoardsShopNameAndHelpReadAtAGlance) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (CTest runs it under xvfb-run)";
  const auto dir = RunDir("played-boards");
  WriteSave(dir / "save", 1, 0, 10);  // on TestStage, whose board is empty; no gems
  WriteBoards(dir / "save");
  WindowGame game(dir);
  ASSERT_TRUE(game.Start({"--lang", "en"}));
  ASSERT_TRUE(game.WaitFor("the title's prompt", [](const State& s) { return s.value("titleWaitsForATap", false); }));
  ASSERT_TRUE(game.ClickTheWindow());
  ASSERT_TRUE(game.WaitFor("the stage select", WindowGame::Settled("LevelSelectPage/Start")));

  // An empty board says so.
  ASSERT_TRUE(game.Click("StageCard/Leaderboard"));
  ASSERT_TRUE(game.WaitFor("the empty board", Drawn("RankPage/Board/NoOne")));
  EXPECT_EQ(TextOf(game.state(), "RankPage/Board/NoOne"), "No records yet");
  EXPECT_EQ(RowsDrawn(game.state()), 0);
  EXPECT_EQ(TextOf(game.state(), "Mine/MyRank"), "Not ranked");
  ASSERT_TRUE(game.Screenshot("board-empty"));

  // One row: as wide as the list, its name clear of the stopwatch before the time.
  game.Key("Escape");
  ASSERT_TRUE(game.WaitFor("the stage select", WindowGame::Settled("LevelSelectPage/Right", 10)));
  ASSERT_TRUE(game.Click("LevelSelectPage/Right"));
  ASSERT_TRUE(game.WaitFor("the next stage", WindowGame::Settled("StageCard/Leaderboard", 20)));
  ASSERT_TRUE(game.Click("StageCard/Leaderboard"));
  ASSERT_TRUE(game.WaitFor("the one-row board", [](const State& s) {
    return TextOf(s, "RankRow(Clone)#0/Name") == "SnowQueen" && WindowGame::Settled("BottomNav/Stages", 30)(s);
  }));
  {
    const State& s = game.state();
    EXPECT_EQ(RowsDrawn(s), 1);
    EXPECT_EQ(TextAt(s, "RankPage/Board/NoOne"), nullptr);
    const State& rank = (*TextAt(s, "RankRow(Clone)#0/Rank"))["rect"];
    const State& name = (*TextAt(s, "RankRow(Clone)#0/Name"))["rect"];
    const State& record = (*TextAt(s, "RankRow(Clone)#0/Record"))["rect"];
    const float left = rank[0], right = float(record[0]) + float(record[2]);
    EXPECT_GT(right - left, 660) << "the row spans the list";
    EXPECT_NEAR((left + right) / 2, 640, 40) << "centred under the board";
    EXPECT_LE(float(name[0]) + float(name[2]) + 30, float(record[0])) << "room for the stopwatch after the name";
    EXPECT_EQ(TextOf(s, "RankRow(Clone)#0/Record"), "00:29:50");
  }
  ASSERT_TRUE(game.Screenshot("board-one"));

  // Fifty rows, best first.
  game.Key("Escape");
  ASSERT_TRUE(game.WaitFor("the stage select", WindowGame::Settled("LevelSelectPage/Right", 10)));
  ASSERT_TRUE(game.Click("LevelSelectPage/Right"));
  ASSERT_TRUE(game.WaitFor("the stage after", WindowGame::Settled("StageCard/Leaderboard", 20)));
  ASSERT_TRUE(game.Click("StageCard/Leaderboard"));
  ASSERT_TRUE(game.WaitFor("the full board", [](const State& s) {
    return TextOf(s, "RankRow(Clone)#0/Name") == "Racer1" && WindowGame::Settled("BottomNav/Stages", 30)(s);
  }));
  EXPECT_EQ(TextOf(game.state(), "RankRow(Clone)#1/Name"), "Racer2");
  EXPECT_GE(RowsDrawn(game.state()), 5);
  ASSERT_TRUE(game.Screenshot("board-full"));

  // The help page, then back: the bar marks the page the back key led to.
  ASSERT_TRUE(game.Click("BottomNav/Tutorial"));
  ASSERT_TRUE(game.WaitFor("the help page", [](const State& s) {
    return TextOf(s, "TutorialPage/Header/Title") == "How to play" && !WindowGame::Button(s, "BottomNav/Tutorial");
  }));
  game.Key("Escape");
  ASSERT_TRUE(game.WaitFor("the board again, its tab marked", [](const State& s) {
    return TextOf(s, "RankRow(Clone)#0/Name") == "Racer1" && WindowGame::Shows("BottomNav/Tutorial")(s);
  }));
  EXPECT_EQ(TextAt(game.state(), "TutorialPage/Header/Title"), nullptr);
  ASSERT_TRUE(game.Screenshot("help-back"));
  game.Key("Escape");
  ASSERT_TRUE(game.WaitFor("the stage select, its tab lit", [](const State& s) {
    return WindowGame::Shows("LevelSelectPage/Start")(s) && !WindowGame::Button(s, "BottomNav/Stages");
  }));

  // The shop to a player without gems: pressing a price says why at once,
  // without asking first whether to buy.
  ASSERT_TRUE(game.Click("BottomNav/Shop"));
  ASSERT_TRUE(game.WaitFor("a car on sale", [](const State& s) {
    const std::string buy = FirstPriceButton(s);
    return !buy.empty() && WindowGame::Settled(buy)(s);
  }));
  ASSERT_TRUE(game.Click(FirstPriceButton(game.state())));
  ASSERT_TRUE(game.WaitFor("the refusal", WindowGame::Settled("Notice/OkButton", 10)));
  EXPECT_EQ(TextOf(game.state(), "Notice/Window/Message"), "Failed to purchase\n(Not enough gems)");
  EXPECT_EQ(WindowGame::Button(game.state(), "PurchasePopup/ConfirmButton"), nullptr) << "no question asked";
  ASSERT_TRUE(game.Screenshot("shop-refused"));
  ASSERT_TRUE(game.Click("Notice/OkButton"));
  EXPECT_TRUE(game.state()["save"]["ownCars"].size() == 1u);

  // The profile: the car driven says "Driving" and offers no select; a
  // refused name keeps the popup open under its reason.
  ASSERT_TRUE(game.Click("BottomNav/Profile"));
  ASSERT_TRUE(game.WaitFor("the profile", WindowGame::Settled("NameRow/Rename")));
  EXPECT_EQ(TextOf(game.state(), "CarCard/Driving/Text"), "Driving");
  EXPECT_EQ(WindowGame::Button(game.state(), "ProfilePage/CarCard/Select"), nullptr);
  EXPECT_EQ(TextOf(game.state(), "NameRow/PlayerName").rfind("Racer", 0), 0u)
      << "a readable name, not the account id: " << TextOf(game.state(), "NameRow/PlayerName");
  ASSERT_TRUE(game.Click("NameRow/Rename"));
  ASSERT_TRUE(game.WaitFor("the name popup", WindowGame::Settled("NamePopup/Window/Confirm", 10)));
  ASSERT_TRUE(game.Click("NamePopup/Window/Field"));
  game.Key("a");
  game.Key("b");
  ASSERT_TRUE(game.WaitFor("the typed name", [](const State& s) { return TextOf(s, "Field/Text") == "ab"; }));
  ASSERT_TRUE(game.Click("NamePopup/Window/Confirm"));
  ASSERT_TRUE(game.WaitFor("the reason", Drawn("NamePopup/Window/Reason")));
  EXPECT_EQ(TextOf(game.state(), "NamePopup/Window/Reason"), "Must be at least three letters long.");
  EXPECT_TRUE(WindowGame::Shows("NamePopup/Window/Confirm")(game.state())) << "the popup stays open";
  EXPECT_EQ(TextOf(game.state(), "Field/Text"), "ab") << "the name as typed, to correct";
  ASSERT_TRUE(game.Screenshot("name-refused"));
  ASSERT_TRUE(game.Click("NamePopup/Window/Cancel"));

  game.Finish();
  EXPECT_EQ(game.log().find("error:"), std::string::npos) << game.log();
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
