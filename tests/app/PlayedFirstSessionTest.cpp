// A new player's whole first session played in a real window under Xvfb with
// clicks from xdotool (WindowGame): a fresh save, the title, the tutorial's
// instruction pages turned with their Next buttons and its course driven to
// the finish, the main menu, the first stage after the tutorial driven to the
// finish, the win screen, and a car bought in the shop with what those two
// runs paid. The autopilot drives with the player's own keys; the pages, the
// menus and the shop get the clicks. Each step's wall time is printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "WindowGame.h"
#include "engine/storage/KeyValueStore.h"
#include "game/data/PlayerState.h"
#include "game/data/SerializableHelper.h"

namespace {

using State = nlohmann::json;
using Clock = std::chrono::steady_clock;

// `vexo --list-stages`: the catalogue's scene names in order.
std::vector<std::string> CatalogueScenes() {
  std::vector<std::string> scenes;
  FILE* pipe = popen((std::string(VEXO_EXECUTABLE) + " --list-stages 2>/dev/null").c_str(), "r");
  if (!pipe) return scenes;
  std::string output;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) scenes.push_back(line);
  }
  return scenes;
}

// The path of the Next button of the instruction page on show ("" when none).
std::string PageNextButton(const State& s) {
  for (const State& button : s.value("buttons", State::array())) {
    const std::string path = button.value("path", std::string());
    if (path.starts_with("TutorialMenu/") && path.ends_with("/NextButton")) return path;
  }
  return "";
}

// The buy button of the cheapest car on sale (its label is the price), or
// null when no card shows one.
const State* CheapestBuyButton(const State& s) {
  const State* cheapest = nullptr;
  if (!s.contains("buttons")) return nullptr;
  for (const State& button : s["buttons"]) {
    const std::string path = button.value("path", std::string());
    if (path.find("/ShopItem") == std::string::npos || !path.ends_with("/Buy")) continue;
    if (!cheapest || std::atoi(button.value("label", "").c_str()) < std::atoi(cheapest->value("label", "").c_str())) {
      cheapest = &button;
    }
  }
  return cheapest;
}

// Wall seconds of each step, printed at the end.
class StepTimes {
 public:
  void Lap(const std::string& step) {
    const auto now = Clock::now();
    steps_.push_back({step, std::chrono::duration<double>(now - last_).count()});
    last_ = now;
  }
  void Print() const {
    double total = 0;
    for (const auto& [step, seconds] : steps_) {
      std::printf("  %-34s %6.1f s\n", step.c_str(), seconds);
      total += seconds;
    }
    std::printf("  %-34s %6.1f s\n", "whole session", total);
  }

 private:
  Clock::time_point last_ = Clock::now();
  std::vector<std::pair<std::string, double>> steps_;
};

TEST(PlayedFirstSession, TitleTutorialFirstStageFinishAndACarBoughtWithTheWinnings) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (CTest runs it under xvfb-run)";
  const std::vector<std::string> catalogue = CatalogueScenes();
  ASSERT_GE(catalogue.size(), 2u) << "vexo --list-stages lists the tutorial and a stage";
  ASSERT_EQ(catalogue[0], "Tutorial") << "the catalogue opens with the tutorial";
  const std::string firstStage = catalogue[1];
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-first-session-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // Screenshots in another language: VEXO_TEST_LANG=ko (the run is the same).
  const char* lang = std::getenv("VEXO_TEST_LANG");
  WindowGame game(dir);
  StepTimes times;
  ASSERT_TRUE(game.Start({"--lang", lang ? lang : "en", "--autopilot"}));
  times.Lap("start to the first frame");

  // The title on a fresh save: a tap opens the tutorial.
  ASSERT_TRUE(game.WaitFor("the title's prompt", [](const State& s) { return s.value("titleWaitsForATap", false); }));
  ASSERT_TRUE(game.Screenshot("s01-title"));
  EXPECT_EQ(game.state()["save"]["gems"], 0) << "a new player has no gems";
  ASSERT_TRUE(game.ClickTheWindow());
  ASSERT_TRUE(game.WaitFor("the tutorial", WindowGame::SceneIs("Tutorial")));
  times.Lap("title to the tutorial");

  // The instruction pages: each Next button shows a moment after its page
  // and turns it; the last one lets the player drive.
  ASSERT_TRUE(game.WaitFor("the pages pending", WindowGame::RaceIs("Tutorial")));
  int pages = 0;
  for (;;) {
    ASSERT_TRUE(game.WaitFor("a page's Next button or the course", [](const State& s) {
      const std::string next = PageNextButton(s);
      return (!next.empty() && WindowGame::Settled(next, 10)(s)) || s.value("race", std::string()) != "Tutorial";
    }));
    const std::string next = PageNextButton(game.state());
    if (next.empty()) break;
    ASSERT_EQ(game.state().value("race", std::string()), "Tutorial") << "the pages hold the car";
    ++pages;
    ASSERT_TRUE(game.Screenshot("s02-page-" + std::to_string(pages)));
    ASSERT_TRUE(game.Click(next));
    ASSERT_TRUE(game.WaitFor("the page turned", [&](const State& s) { return PageNextButton(s) != next; }));
  }
  EXPECT_EQ(pages, 4) << "pedal, wheel, skill button and drifting";
  times.Lap("the four instruction pages");

  // The course, driven to its finish, leads to the main menu; it costs no spanner and pays nothing.
  const State beforeTutorial = game.state()["save"];
  ASSERT_TRUE(game.WaitFor("driving the tutorial", WindowGame::RaceIs("Play")));
  const int tutorialStart = game.state().value("frame", 0);
  ASSERT_TRUE(game.WaitFor("mid-way on the tutorial", [&](const State& s) {
    return s.value("frame", 0) >= tutorialStart + 240 || s.value("scene", std::string()) != "Tutorial";
  }));
  ASSERT_TRUE(game.Screenshot("s03-tutorial-course"));
  ASSERT_TRUE(game.WaitFor("the main menu after the tutorial", WindowGame::SceneIs("Main"), 120));
  EXPECT_EQ(game.state()["save"]["gems"], beforeTutorial["gems"]) << "the practice pays nothing";
  // The restore clock may add one meanwhile, never take one.
  EXPECT_GE(game.state()["save"]["spanners"], beforeTutorial["spanners"]) << "and costs no spanner";
  times.Lap("the tutorial's course");

  // Stage select: from the tutorial's card (no leaderboard) one step right to the first stage.
  ASSERT_TRUE(game.WaitFor("the stage select", WindowGame::Settled("LevelSelectPage/Start")));
  ASSERT_TRUE(game.Screenshot("s04-stage-select-tutorial"));
  EXPECT_EQ(WindowGame::Button(game.state(), "LevelSelectPage/Leaderboard"), nullptr)
      << "the tutorial's card has no leaderboard";
  EXPECT_EQ(WindowGame::Button(game.state(), "LevelSelectPage/Left"), nullptr) << "nothing before the tutorial";
  ASSERT_TRUE(game.Click("LevelSelectPage/Right"));
  ASSERT_TRUE(game.WaitFor("the first stage's card", WindowGame::Settled("LevelSelectPage/Leaderboard", 10)));
  ASSERT_TRUE(game.Screenshot("s05-stage-select-first-stage"));
  ASSERT_TRUE(game.Click("LevelSelectPage/Start"));
  ASSERT_TRUE(game.WaitFor("the race in " + firstStage, WindowGame::RaceIs("Play"), 90));
  EXPECT_EQ(game.state().value("scene", std::string()), firstStage);
  times.Lap("menu to the first stage's start");

  // The first stage, driven to the finish: the win screen and its rewards.
  const int stageStart = game.state().value("frame", 0);
  ASSERT_TRUE(game.WaitFor("mid-way on the stage", [&](const State& s) {
    return s.value("frame", 0) >= stageStart + 120 || s.value("race", std::string()) != "Play";
  }));
  ASSERT_TRUE(game.Screenshot("s06-first-stage"));
  ASSERT_TRUE(game.WaitFor("the finish", WindowGame::RaceIs("Win"), 240));
  times.Lap("the first stage's run");
  const int gemsWon = game.state()["save"]["gems"];
  EXPECT_GT(gemsWon, 0) << "the finish paid gems";
  ASSERT_TRUE(game.WaitFor("the win screen's buttons", WindowGame::Settled("WinScreen/Menu", 10)));
  ASSERT_TRUE(game.Screenshot("s07-win"));
  const int shown = game.state().value("frame", 0);
  ASSERT_TRUE(game.WaitFor("the rewards counted in", [&](const State& s) { return s.value("frame", 0) >= shown + 150; }));
  ASSERT_TRUE(game.Screenshot("s08-win-rewards"));
  ASSERT_TRUE(game.Click("WinScreen/Menu"));
  ASSERT_TRUE(game.WaitFor("the main menu after the stage", WindowGame::SceneIs("Main")));
  ASSERT_TRUE(game.WaitFor("the stage select again", WindowGame::Settled("LevelSelectPage/Start", 10)));
  times.Lap("win screen to the menu");

  // The shop: the winnings buy the cheapest car.
  ASSERT_TRUE(game.Click("BottomNav/Shop"));
  ASSERT_TRUE(game.WaitFor("a car on sale", [](const State& s) {
    const State* buy = CheapestBuyButton(s);
    return buy && WindowGame::Settled(buy->value("path", std::string()))(s);
  }));
  ASSERT_TRUE(game.Screenshot("s09-shop"));
  const State buy = *CheapestBuyButton(game.state());
  const int price = std::atoi(buy.value("label", "").c_str());
  ASSERT_GT(price, 0) << "the buy button shows the price: " << buy.dump();
  ASSERT_LE(price, gemsWon) << "the tutorial and the first stage pay for the cheapest car";
  const State before = game.state()["save"];
  ASSERT_TRUE(game.Click(buy.value("path", std::string())));
  ASSERT_TRUE(game.WaitFor("the purchase question", WindowGame::Settled("PurchasePopup/ConfirmButton", 10)));
  ASSERT_TRUE(game.Screenshot("s10-purchase-question"));
  ASSERT_TRUE(game.Click("PurchasePopup/ConfirmButton"));
  ASSERT_TRUE(game.WaitFor("the car in the garage", [&](const State& s) {
    return s["save"]["ownCars"].size() == before["ownCars"].size() + 1;
  }));
  const std::string bought = game.state()["save"]["ownCars"].back();
  EXPECT_EQ(game.state()["save"]["gems"], before.value("gems", 0) - price) << "the car cost its price";
  ASSERT_TRUE(game.WaitFor("the purchase notice", WindowGame::Settled("Notice/OkButton", 10)));
  ASSERT_TRUE(game.Screenshot("s11-bought"));
  ASSERT_TRUE(game.Click("Notice/OkButton"));
  ASSERT_TRUE(game.WaitFor("the shop again", [&](const State& s) { return WindowGame::Button(s, "Notice/OkButton") == nullptr; }));
  ASSERT_TRUE(game.Screenshot("s12-shop-after"));
  times.Lap("shop to the car bought");

  const State report = game.Finish();
  EXPECT_EQ(report.value("explosions", -1), 0) << game.log();
  EXPECT_EQ(game.log().find("error:"), std::string::npos) << game.log();
  // The purchase is in the save the next start reads.
  vexo::KeyValueStore store(dir / "save" / vexo::KeyValueStore::kFileName);
  const auto player = vexo::SerializableHelper::Deserialize<vexo::PlayerState>(store.GetString("PlayerSave"));
  EXPECT_NE(std::find(player.ownCars.begin(), player.ownCars.end(), bought), player.ownCars.end())
      << "car " << bought << " is saved";
  std::printf("A new player's first session (%s as the first stage):\n", firstStage.c_str());
  times.Print();
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
