// The front end played in a real window under Xvfb with clicks and keys made
// by xdotool (WindowGame), from the title through a stage and the shop to the
// exit confirmation. Clicks find their buttons by name in the state the game
// writes, so a layout change moves the clicks with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "WindowGame.h"
#include "engine/storage/KeyValueStore.h"
#include "game/data/CurrencyState.h"
#include "game/data/LevelState.h"
#include "game/data/SerializableHelper.h"

namespace {

using State = nlohmann::json;

// The catalogue position of `scene` (-1 when it is not there).
int CataloguePosition(const std::string& scene) {
  std::ifstream file(std::filesystem::path(VEXO_SOURCE_DIR) / "assets/data/level_list.json");
  const State list = State::parse(file, nullptr, false);
  if (list.is_discarded()) return -1;
  const State& levels = list["fields"]["levels"];
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i].value("sceneName", std::string()) == scene) return int(i);
  }
  return -1;
}

// A player past the first start (a stage record exists) who last looked at
// the stage at `stageIndex`, with gems for any car.
void WriteReturningPlayerSave(const std::filesystem::path& saveDir, int stageIndex, int gems) {
  std::filesystem::create_directories(saveDir);
  vexo::KeyValueStore store(saveDir / vexo::KeyValueStore::kFileName);
  vexo::LevelState levels;
  levels.levelIndexPlayed = stageIndex;
  store.SetString("LevelSave", vexo::SerializableHelper::Serialize(levels));
  vexo::CurrencyState wallet;
  wallet.gem = gems;
  store.SetString("CurrencySave", vexo::SerializableHelper::Serialize(wallet));
}

// The path of the first shop card's buy button on show ("" when none).
std::string FirstBuyButton(const State& s) {
  for (const State& button : s.value("buttons", State::array())) {
    const std::string path = button.value("path", std::string());
    if (path.find("/ShopItem") != std::string::npos && path.ends_with("/Buy")) return path;
  }
  return "";
}

TEST(PlayedMenus, TitleStageWinShopProfileAndTheBackKeyToTheExitConfirmation) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (CTest runs it under xvfb-run)";
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-played-menus-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const int testStage = CataloguePosition("TestStage");
  ASSERT_GE(testStage, 0) << "TestStage is in the catalogue";
  WriteReturningPlayerSave(dir / "save", testStage, 20000);
  WindowGame game(dir);
  // The autopilot drives the stage; the menus get the real clicks and keys.
  ASSERT_TRUE(game.Start({"--lang", "en", "--autopilot"}));

  // The title: a tap once the prompt is up opens the menu.
  ASSERT_TRUE(game.WaitFor("the title's prompt", [](const State& s) { return s.value("titleWaitsForATap", false); }));
  ASSERT_TRUE(game.Screenshot("01-title"));
  ASSERT_TRUE(game.ClickTheWindow());
  ASSERT_TRUE(game.WaitFor("the main menu", WindowGame::SceneIs("Main")));

  // Stage select (on the stage last looked at) -> TestStage, driven to the finish -> the win screen -> the menu.
  ASSERT_TRUE(game.WaitFor("the stage select", WindowGame::Settled("LevelSelectPage/Start")));
  ASSERT_TRUE(game.Screenshot("02-stage-select"));
  ASSERT_TRUE(game.Click("LevelSelectPage/Start"));
  ASSERT_TRUE(game.WaitFor("the race in TestStage", WindowGame::RaceIs("Play"), 90));
  EXPECT_EQ(game.state().value("scene", std::string()), "TestStage");
  ASSERT_TRUE(game.Screenshot("03-driving"));
  ASSERT_TRUE(game.WaitFor("the finish", WindowGame::RaceIs("Win"), 120));
  const int finishFrame = game.state().value("frame", 0);
  ASSERT_TRUE(game.WaitFor("the win screen mid-way", [&](const State& s) { return s.value("frame", 0) >= finishFrame + 90; }));
  ASSERT_TRUE(game.Screenshot("04-win"));
  ASSERT_TRUE(game.Click("WinScreen/Menu"));
  ASSERT_TRUE(game.WaitFor("the main menu again", WindowGame::SceneIs("Main")));
  ASSERT_TRUE(game.WaitFor("the stage select again", WindowGame::Shows("LevelSelectPage/Start")));

  // The shop: buy the first car on sale with gems.
  ASSERT_TRUE(game.Click("BottomNav/Shop"));
  ASSERT_TRUE(game.WaitFor("a car on sale", [](const State& s) {
    const std::string buy = FirstBuyButton(s);
    return !buy.empty() && WindowGame::Settled(buy)(s);
  }));
  ASSERT_TRUE(game.Screenshot("05-shop"));
  const State before = game.state()["save"];
  ASSERT_TRUE(game.Click(FirstBuyButton(game.state())));
  ASSERT_TRUE(game.Click("PurchasePopup/ConfirmButton"));
  ASSERT_TRUE(game.WaitFor("the car in the garage", [&](const State& s) {
    return s["save"]["ownCars"].size() == before["ownCars"].size() + 1;
  }));
  const std::string bought = game.state()["save"]["ownCars"].back();
  EXPECT_LT(game.state()["save"].value("gems", 0), before.value("gems", 0)) << "the car cost gems";
  ASSERT_TRUE(game.Screenshot("06-bought"));
  ASSERT_TRUE(game.Click("Notice/OkButton"));

  // The profile: the next owned car is the new one; select it (the car
  // driven offers no select).
  ASSERT_TRUE(game.Click("BottomNav/Profile"));
  ASSERT_TRUE(game.WaitFor("the profile", WindowGame::Settled("ProfilePage/Next")));
  ASSERT_TRUE(game.Screenshot("07-profile"));
  ASSERT_TRUE(game.Click("ProfilePage/Next"));
  ASSERT_TRUE(game.Click("ProfilePage/Select"));
  ASSERT_TRUE(game.WaitFor("the new car selected", [&](const State& s) {
    return s["save"].value("selectedCar", std::string()) == bought;
  }));

  // The back key walks the pages back: profile -> shop -> stage select -> the exit question.
  game.Key("Escape");
  ASSERT_TRUE(game.WaitFor("the shop after one back", [](const State& s) {
    return WindowGame::Button(s, "ProfilePage/Select") == nullptr && !FirstBuyButton(s).empty();
  }));
  game.Key("Escape");
  ASSERT_TRUE(game.WaitFor("the stage select after two backs", WindowGame::Shows("LevelSelectPage/Start")));
  game.Key("Escape");
  ASSERT_TRUE(game.WaitFor("the exit confirmation", WindowGame::Settled("ConfirmPopup/ConfirmButton", 20)));
  ASSERT_TRUE(game.Screenshot("08-exit-confirmation"));
  ASSERT_TRUE(game.Click("ConfirmPopup/ConfirmButton"));

  const State report = game.Finish();  // the confirmation ended the game
  ASSERT_TRUE(report.is_object()) << game.log();
  EXPECT_TRUE(report.value("finished", false)) << game.log();
  EXPECT_EQ(report.value("explosions", -1), 0) << game.log();
  EXPECT_EQ(report.value("scene", std::string()), "Main") << game.log();
  EXPECT_NE(game.log().find("QuitGame!"), std::string::npos) << "the exit confirmation quit the game\n" << game.log();
  EXPECT_EQ(game.log().find("error:"), std::string::npos) << game.log();
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A first start (no save yet): the title's tap opens the tutorial, in a build
// that has the tutorial scene, else the menu.
TEST(PlayedMenus, FirstStartTapOpensTheTutorial) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (CTest runs it under xvfb-run)";
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-first-start-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const bool hasTutorial = std::filesystem::exists(std::filesystem::path(VEXO_SOURCE_DIR) / "assets/scenes/Tutorial.json");
  WindowGame game(dir);
  ASSERT_TRUE(game.Start({"--lang", "en"}));
  ASSERT_TRUE(game.WaitFor("the title's prompt", [](const State& s) { return s.value("titleWaitsForATap", false); }));
  ASSERT_TRUE(game.ClickTheWindow());
  ASSERT_TRUE(game.WaitFor("the first scene after the title", WindowGame::SceneIs(hasTutorial ? "Tutorial" : "Main")));
  if (!hasTutorial) {
    ASSERT_TRUE(game.WaitFor("the stage select", WindowGame::Settled("LevelSelectPage/Start")));
  }
  ASSERT_TRUE(game.Screenshot("09-first-start"));
  game.Finish();
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
