/*
 * Runs the win, game-over and pause screens in a real World, built from a small scene held as JSON
 * text. The fixture registers the component types, binds the global services to test doubles and
 * creates the game manager; Open then sets the spanners, builds the scene and finds the screens.
 * LevelManager holds the race state that the screens read and change, and the wallet's GemAnimator
 * is shared with the win screen. Time moves only through Frame, one sixtieth of a second each, so
 * timed sequences are checked by counting frames.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UISystem.h"
#include "game/data/DataTypes.h"
#include "game/data/GameManager.h"
#include "game/stage/LevelManager.h"
#include "game/stage/StageTypes.h"
#include "game/wallet/WallClock.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/GameUITypes.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/stage/GameOverScreen.h"
#include "game/ui/stage/GemAnimator.h"
#include "game/ui/stage/PauseScreen.h"
#include "game/ui/stage/StageUILink.h"
#include "game/ui/stage/StageUITypes.h"
#include "game/ui/stage/UIParticles.h"
#include "game/ui/stage/WinGameScreen.h"
#include "tests/game/ui/stage/FakeStageScreenServices.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// Counts how often a flying gem was sent off.
class FlightCounter : public Behaviour {
 public:
  // The flying gems are pooled and switched on for a flight, so each activation counts as one gem
  // sent off. The counter is static because the gem objects are created out of the test's reach.
  void OnEnable() override { ++flights; }
  static inline int flights = 0;
};

// Stands in for the flying gem's prefab: a rectangle, an image and the counter. SetUp offers it
// under the asset path that the wallet in kScreens names as its gemTemplate.
constexpr const char* kFlyingGem = R"({ "format": "vexo-scene/1", "objects": [
  { "id": 1, "name": "FlyingGem", "components": [
    { "type": "RectTransform", "id": 2, "fields": { "sizeDelta": [24, 24] } },
    { "type": "Image", "id": 3 }, { "type": "FlightCounter", "id": 4 } ] } ] })";

// The three screens and the wallet display, laid out as small as they can be.
constexpr const char* kScreens = R"({ "format": "vexo-scene/1", "objects": [
  { "id": 1, "name": "StageUI", "components": [
      { "type": "RectTransform", "id": 2, "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                     "sizeDelta": [1280, 720] } },
      { "type": "Canvas", "id": 3 } ],
    "children": [
      { "id": 10, "name": "Wallet", "components": [
          { "type": "RectTransform", "id": 11 },
          { "type": "Spanner", "id": 12 },
          { "type": "GemAnimator", "id": 13, "fields": { "gemAmountTMP": { "ref": 15 }, "gemIcon": { "ref": 17 },
              "gemTemplate": { "asset": "test/flying_gem" }, "gemContainer": { "ref": 18 } } } ],
        "children": [
          { "id": 14, "name": "GemLabel", "components": [ { "type": "RectTransform", "id": 19 }, { "type": "Text", "id": 15 } ] },
          { "id": 16, "name": "GemIcon", "components": [ { "type": "RectTransform", "id": 20 }, { "type": "Image", "id": 17 } ] },
          { "id": 21, "name": "Gems", "components": [ { "type": "RectTransform", "id": 18 } ] } ] },
      { "id": 30, "name": "Win", "components": [
          { "type": "RectTransform", "id": 31, "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
          { "type": "Canvas", "id": 32, "enabled": false },
          { "type": "WinGameScreen", "id": 33, "fields": { "fade": { "ref": 41 }, "topBackground": { "ref": 43 },
              "pointLight": [ { "ref": 45 } ], "crown": { "ref": 47 }, "recordTMP": { "ref": 49 },
              "bottomButton": { "ref": 51 }, "confetti": { "ref": 53 }, "rewardFade": { "ref": 55 },
              "rewardTMP": { "ref": 57 }, "gemIcon": { "ref": 59 }, "gemAnimator": { "ref": 13 } } } ],
        "children": [
          { "id": 40, "name": "Fade", "components": [ { "type": "RectTransform", "id": 60 }, { "type": "Image", "id": 41 } ] },
          { "id": 42, "name": "Top", "components": [ { "type": "RectTransform", "id": 61 }, { "type": "Image", "id": 43 } ] },
          { "id": 44, "name": "Light", "components": [ { "type": "RectTransform", "id": 62 }, { "type": "Image", "id": 45 } ] },
          { "id": 46, "name": "Crown", "active": false,
            "components": [ { "type": "RectTransform", "id": 63 }, { "type": "Image", "id": 47 } ] },
          { "id": 48, "name": "Record", "components": [ { "type": "RectTransform", "id": 64 }, { "type": "Text", "id": 49 } ] },
          { "id": 50, "name": "Buttons", "active": false, "components": [ { "type": "RectTransform", "id": 51 } ] },
          { "id": 52, "name": "Confetti", "active": false,
            "components": [ { "type": "RectTransform", "id": 65 }, { "type": "UIParticles", "id": 53 } ] },
          { "id": 54, "name": "RewardLine", "components": [
              { "type": "RectTransform", "id": 66, "fields": { "anchoredPosition": [0, -84] } },
              { "type": "CanvasGroup", "id": 55, "fields": { "alpha": 0 } } ],
            "children": [ { "id": 56, "name": "RewardText",
                            "components": [ { "type": "RectTransform", "id": 67 }, { "type": "Text", "id": 57 } ] } ] },
          { "id": 58, "name": "GemStart", "components": [ { "type": "RectTransform", "id": 68 }, { "type": "Image", "id": 59 } ] } ] },
      { "id": 70, "name": "GameOver", "active": false, "components": [
          { "type": "RectTransform", "id": 71 }, { "type": "Canvas", "id": 72, "enabled": false },
          { "type": "CanvasGroup", "id": 73 },
          { "type": "GameOverScreen", "id": 74, "fields": { "fade": { "ref": 73 }, "playButton": { "ref": 76 },
                                                          "adTMP": { "ref": 78 } } } ],
        "children": [
          { "id": 75, "name": "Play", "components": [ { "type": "RectTransform", "id": 79 }, { "type": "Image", "id": 80 },
                                                      { "type": "Button", "id": 76 } ] },
          { "id": 77, "name": "AdOffer", "components": [ { "type": "RectTransform", "id": 81 }, { "type": "Text", "id": 78 } ] } ] },
      { "id": 90, "name": "Pause", "components": [
          { "type": "RectTransform", "id": 91 }, { "type": "Canvas", "id": 92, "enabled": false },
          { "type": "PauseScreen", "id": 93, "fields": { "finger": { "ref": 95 }, "resumeButton": { "ref": 97 } } } ],
        "children": [
          { "id": 94, "name": "Finger", "active": false,
            "components": [ { "type": "RectTransform", "id": 98 }, { "type": "UIParticles", "id": 95 } ] },
          { "id": 96, "name": "Resume", "components": [ { "type": "RectTransform", "id": 99 }, { "type": "Image", "id": 100 },
                                                        { "type": "Button", "id": 97 } ] } ] },
      { "id": 110, "name": "LevelManager", "components": [ { "type": "LevelManager", "id": 111 } ] } ] } ] })";

// Everything a test needs before its first line, with the game's process-wide services bound for
// the length of one test. Tests call Open themselves, because the number of spanners has to be
// settled before the scene is built.
class StageScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetDatabase::SetRoot(fs::path(VEXO_SOURCE_DIR) / "assets");
    // Types have to be registered before any scene or prefab is built, since the JSON names
    // components by these strings. FlightCounter is known only to this test and is added by hand.
    RegisterAssetsTypes();
    RegisterUITypes();
    RegisterTweenTypes();
    RegisterDataTypes();
    RegisterStageTypes();
    RegisterGameUITypes();
    RegisterStageUITypes();
    RegisterComponent<FlightCounter>("FlightCounter");
    InstallUI(world);
    InstallTweens(world);
    // Matches the 1280x720 root rectangle in kScreens.
    world.GetOrAddSystem<UISystem>().SetScreenSize(1280, 720);
    PlayerPrefs::Bind(&store);
    // Fixes the language, so texts such as the spanner notice can be compared word for word on any
    // machine.
    Device::OverrideLanguage("en");
    // The counter is static and would otherwise carry over from the test before.
    FlightCounter::flights = 0;

    GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    Instantiate(*Prefab::Load("prefabs/ui/dialog_system"));
    // No car catalogue: the level manager places no car, the screens are what is tested.
    world.SuspendActivation();
    gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    // Assigned while activation is suspended, so the manager already has its stage list when
    // ActivateTree wakes it below.
    gm->levelList = AssetDatabase::Load<LevelList>("data/level_list");
    world.ResumeActivation();
    world.ActivateTree(gm->gameObject());
    // The starting balance behind the totals in the tests: 100 + 60 = 160 and 100 + 560 = 660.
    gm->SetGemAmount(100, true);
    // A still wall clock with the next spanner a minute away: counts only change when a test says so.
    const LocalDateTime now = WallClock::Make(2026, 12, 23, 14, 5, 9);
    WallClock::SetSource([now] { return now; });
    // The clock stands at 14:05:09 and the next spanner is due at 14:06:09, a moment that does not
    // come while the clock stands still.
    gm->SetSpannerDateTime(WallClock::Format(now + std::chrono::seconds(60)), WallClock::Format(now), true);

    // Has to be in place before Open, because the wallet in kScreens refers to this path when it
    // is built.
    AssetDatabase::Provide<Prefab>(
        "test/flying_gem", std::make_shared<const Prefab>("test/flying_gem", SceneTemplate::Parse(Json::parse(kFlyingGem), "flying_gem")));
  }

  // Builds the screens over a wallet holding `spanners`.
  void Open(int spanners = 10) {
    gm->SetSpannerAmount(spanners, true);
    // The template has a single root, StageUI, so the first root holds all the screens.
    root = BuildTemplate(world, *SceneTemplate::Parse(Json::parse(kScreens), "screens")).roots.front();
    Frame();
    // The flag includes inactive objects; without it the game-over screen, which starts inactive,
    // would not be found.
    win = root->GetComponentInChildren<WinGameScreen>(true);
    gems = root->GetComponentInChildren<GemAnimator>(true);
    gameOver = root->GetComponentInChildren<GameOverScreen>(true);
    pause = root->GetComponentInChildren<PauseScreen>(true);
    lm = LevelManager::instance.get();
    ASSERT_TRUE(win && gems && gameOver && pause && lm);
  }

  // Undoes the process-wide settings for the next test. PlayerPrefs must let go of the store,
  // which dies with the fixture, and the time scale may still be 0 after a test that paused.
  void TearDown() override {
    WallClock::SetSource(nullptr);
    Device::OverrideLanguage("");
    PlayerPrefs::Bind(nullptr);
    Time::SetTimeScale(1);
  }

  void Frame() {
    // Passes a fixed sixtieth of a second, so the results do not depend on how fast the machine
    // is.
    world.RunFrame(1.0 / 60);
    ++frames_;
  }
  void Run(double seconds) {
    // Rounds to whole frames: 0.2 seconds is 12 frames, 0.5 seconds is 30.
    for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) Frame();
  }
  // Runs until `t` seconds after `start` (in frames).
  void RunUntil(int startFrame, double t) {
    while (frame() - startFrame < int(t * 60 + 0.5)) Frame();
  }
  int frame() const { return frames_; }
  static bool Active(Component* c) { return c->gameObject()->activeInHierarchy(); }

  // Members are destroyed in reverse order, so declaring the services and the store before the
  // world keeps both alive while the world's objects are torn down.
  test::FakeStageScreenServices screenServices;
  KeyValueStore store{":memory:"};
  World world;
  // This pointer is set by SetUp, the ones from root to lm by Open. They do not own their objects,
  // which live in the world.
  GameManager* gm = nullptr;
  GameObject* root = nullptr;
  WinGameScreen* win = nullptr;
  GemAnimator* gems = nullptr;
  GameOverScreen* gameOver = nullptr;
  PauseScreen* pause = nullptr;
  LevelManager* lm = nullptr;
  int frames_ = 0;
};

TEST_F(StageScreensTest, TheLevelManagerTakesTheScreensOfItsSceneForItsEmptyRoles) {
  Open();
  // LevelManager has no references in kScreens, so it has to find both screens in its scene by
  // itself.
  EXPECT_EQ(lm->winGameScreen.get(), win);
  EXPECT_EQ(lm->gameOverScreen.get(), gameOver) << "also while the screen's object is inactive";
  EXPECT_FALSE(lm->timer) << "nothing of the role in the scene leaves it empty";
}

// --- gem animation -----------------------------------------------------------

TEST(GemAnimatorRule, OneGemPerFortyWithinTheBounds) {
  struct Case {
    int reward, gems;
  };
  // 81 is just over two forties and gives 3. Rewards of 0 and 40 are lifted to the lower bound of
  // 2, while 1000 holds 25 forties and is cut to the upper bound of 5.
  for (Case c : {Case{0, 2}, Case{40, 2}, Case{41, 2}, Case{81, 3}, Case{200, 5}, Case{1000, 5}}) {
    EXPECT_EQ(GemAnimator::SpawnAmount(c.reward, 2, 5), c.gems) << c.reward;
  }
}

TEST_F(StageScreensTest, GemsFlyAndTheCounterEndsExactlyOnTheCreditedCount) {
  Open();
  struct Case {
    int reward, gems;
  };
  for (Case c : {Case{0, 2}, Case{41, 2}, Case{200, 5}, Case{1000, 5}}) {
    SCOPED_TRACE(c.reward);
    const int before = gm->GetGemAount();
    // The false leaves the label alone, as the ASSERT below confirms. The saved amount jumps at
    // once and the animation lets the display catch up.
    Gem::onEarnGem(c.reward, false);  // what the level manager does at the finish
    ASSERT_EQ(gm->GetGemAount(), before + c.reward);
    ASSERT_EQ(gems->gemText, std::to_string(before)) << "the credit alone does not move the label";

    FlightCounter::flights = 0;
    gems->PlayGemAnimation(c.reward, Vector3(640, 360, 0));
    // Frame numbers, with -1 for not yet seen.
    int firstChange = -1, reached = -1, last = before;
    const int start = frame();
    // 120 frames are two seconds, well beyond the longest case: five gems need up to 0.4 seconds
    // to land and another 0.5 to count.
    while (frame() - start < 120) {
      Frame();
      const int shown = std::stoi(gems->gemText);
      EXPECT_GE(shown, last) << "the counter only counts up";
      EXPECT_LE(shown, before + c.reward) << "and never past the credited count";
      last = shown;
      if (firstChange < 0 && shown != before) firstChange = frame();
      // Without the check on the reward, a reward of 0 would count as reached on the first frame,
      // as the target equals the starting count.
      if (reached < 0 && shown == before + c.reward && c.reward > 0) reached = frame();
    }
    EXPECT_EQ(FlightCounter::flights, c.gems);
    EXPECT_EQ(gems->gemText, std::to_string(before + c.reward));
    EXPECT_EQ(gems->displayGemAmount, gm->GetGemAount());
    if (c.reward > 0) {
      // The first gem lands after 0.2-0.4 s; the count then takes spawnTerm per gem.
      EXPECT_GE(firstChange - start, 12);
      EXPECT_LE(firstChange - start, 26);
      // A tenth of a second per gem, so two gems count for 12 frames and five for 30, give or take
      // two.
      EXPECT_NEAR(reached - firstChange, c.gems * 0.1 * 60, 2.0);
    }
    // The gems are reused between flights. One that failed to return would leave the following
    // animation short.
    EXPECT_EQ(int(gems->gemQueue.size()), gems->gemCapacity) << "every gem is back in the queue";
  }
}

TEST_F(StageScreensTest, GemsFlyToWhereTheWalletsIconIsWhenTheyStart) {
  Open();
  auto* icon = dynamic_cast<RectTransform*>(gems->gemIcon->transform());
  ASSERT_TRUE(icon);
  // A target remembered from the first frame would now be off by this shift, so the icon's
  // position has to be read when the flight starts.
  icon->SetAnchoredPosition(icon->anchoredPosition() + Vector2(300, -200));  // moved since the first frame
  gems->PlayGemAnimation(40, Vector3(640, 360, 0));
  EXPECT_EQ(gems->targetPosition, icon->position() + Vector3(0, 0, 5));
}

// --- win screen --------------------------------------------------------------

TEST_F(StageScreensTest, WinSequenceRevealsTheCrownThenTheCrownRewardAndEndsWithoutACubeLine) {
  Open();
  // The reward is credited before the screen opens, as at a real finish; DisplayScreen only shows
  // it. The label therefore has 60 to catch up, from 100 to 160.
  Gem::onEarnGem(60, false);
  const int start = frame();
  // The arguments are the record, the crown's grade, the reward for the crown and the reward for
  // cubes. A cube reward of 0 leaves the cube line out.
  win->DisplayScreen("01:23:45", 1, 60, 0);
  EXPECT_TRUE(win->mCanvas->enabled());
  EXPECT_EQ(win->recordTMP->GetText(), "01:23:45");
  EXPECT_EQ(win->crown->GetColor(), VexoData::CrownColor(1));
  EXPECT_FALSE(Active(win->crown.get()));
  EXPECT_FALSE(win->pointLight[0]->enabled());

  // Each step of the sequence is checked shortly before and shortly after it is due: the crown
  // between 1.25 and 1.4 seconds, the buttons between 2.45 and 2.6. The gaps leave room for waits
  // that end a frame late.
  RunUntil(start, 1.25);
  EXPECT_FALSE(Active(win->crown.get())) << "the crown comes after both slides";
  RunUntil(start, 1.4);
  EXPECT_TRUE(Active(win->crown.get()));
  EXPECT_TRUE(win->pointLight[0]->enabled());
  EXPECT_TRUE(win->confetti->isPlaying());
  RunUntil(start, 2.45);
  EXPECT_FALSE(Active(win->bottomButton.get()));
  RunUntil(start, 2.6);
  EXPECT_TRUE(Active(win->bottomButton.get()));

  // Collects each change of the reward text, so a cube line that showed up briefly would be
  // noticed and not just the text at the end.
  std::vector<std::string> lines;
  while (frame() - start < int(4.75 * 60)) {
    Frame();
    if (lines.empty() || lines.back() != win->rewardTMP->GetText()) lines.push_back(win->rewardTMP->GetText());
  }
  EXPECT_TRUE(win->Revealing());
  RunUntil(start, 4.95);
  EXPECT_FALSE(win->Revealing()) << "about 4.8 s without cubes (each wait ends on a frame)";
  // The line is still fading out when the sequence counts as over, so its final alpha and position
  // are read only after this extra time.
  Run(1.5);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), win->CrownLineText());
  EXPECT_NE(lines.back().find("#FFFA77"), std::string::npos) << "the crown's name in its colour";
  EXPECT_NE(lines.back().find("+60"), std::string::npos);
  EXPECT_EQ(win->rewardTMP->GetText(), win->CrownLineText()) << "no cube line";
  EXPECT_FLOAT_EQ(win->rewardFade->alpha, 0);
  // The scene places the line at -84, and it ends 40 units higher.
  EXPECT_FLOAT_EQ(AsRectTransform(win->rewardFade->transform())->anchoredPosition().y, -44);
  EXPECT_EQ(gems->gemText, "160");
}

TEST_F(StageScreensTest, WinSequenceWithCubesAddsTheCubeLineAndCountsBoth) {
  Open();
  // One credit covers both rewards, 60 for the crown and 500 for cubes, so the label has to end on
  // 100 + 560 = 660 after both lines.
  Gem::onEarnGem(60 + 500, false);
  const int start = frame();
  win->DisplayScreen("00:41:07", 0, 60, 500);
  float peakAlpha = 0;
  while (frame() - start < int(6.25 * 60)) {
    Frame();
    // Takes the alpha only while the cube text is on the label, and keeps the highest value
    // because the line fades out again.
    if (win->rewardTMP->GetText() == win->CubeLineText()) peakAlpha = std::max(peakAlpha, win->rewardFade->alpha);
  }
  EXPECT_GT(peakAlpha, 0.99f) << "the cube line is shown";
  EXPECT_NE(win->CubeLineText().find("+500"), std::string::npos);
  EXPECT_TRUE(win->Revealing());
  // The end falls between 6.25 and 7.05 seconds, frames 375 and 423. The cube line makes the
  // sequence longer than the one without cubes.
  RunUntil(start, 7.05);
  EXPECT_FALSE(win->Revealing());
  Run(1);
  EXPECT_FLOAT_EQ(win->rewardFade->alpha, 0);
  EXPECT_EQ(gems->gemText, "660");
  EXPECT_EQ(gm->GetGemAount(), 660);
}

// --- game-over screen --------------------------------------------------------

// An advert manager whose adverts all show (or all fail to); installed while it lives.
class FakeAdverts final : public StageUILink::Adverts {
 public:
  // Remembers the services installed so far before putting itself in, and passes their volume on,
  // so only the adverts change.
  explicit FakeAdverts(bool fails) : fails_(fails), before_(StageUILink::Installed()) {
    StageUILink::Install({this, before_.volume});
  }
  // Puts the earlier services back, so an object of this class must be gone before the fixture's
  // own services are.
  ~FakeAdverts() override { StageUILink::Install(before_); }
  bool HasAdverts() const override { return true; }
  void ShowSpannerAd(std::function<void()> onFailed) override {
    ++shown;
    // On success nothing more happens here; the test raises the reward and closing events itself,
    // in the order it wants.
    if (fails_) onFailed();
  }
  int shown = 0;

 private:
  bool fails_;
  StageUILink::Services before_;
};

TEST_F(StageScreensTest, GameOverWithASpannerRestartsTheStage) {
  Open(1);
  lm->SetGameState(GameState::GameOver);
  // The scene keeps this screen inactive, and its button gets its listeners on activation, so this
  // has to come before the press.
  gameOver->gameObject()->SetActive(true);
  gameOver->DisplayScreen();
  EXPECT_TRUE(gameOver->mCanvas->enabled());
  EXPECT_FALSE(Active(gameOver->adTMP.get())) << "no advert offer while a spanner is left";
  gameOver->playButton->Press();
  EXPECT_FALSE(gameOver->gameObject()->activeSelf());
  // The restart runs as a routine over several frames; 12 are enough for the state to arrive at
  // Intro.
  Run(0.2);
  EXPECT_EQ(lm->gameState, GameState::Intro) << "the restart routine ran";
}

TEST_F(StageScreensTest, GameOverWithoutSpannersOffersTheAdvertAndRestartsAfterTheReward) {
  Open(0);
  lm->SetGameState(GameState::GameOver);
  gameOver->gameObject()->SetActive(true);
  gameOver->DisplayScreen();
  EXPECT_TRUE(Active(gameOver->adTMP.get()));

  // Without an advert manager the button goes dead.
  gameOver->playButton->Press();
  EXPECT_FALSE(gameOver->playButton->IsInteractable());
  EXPECT_TRUE(gameOver->gameObject()->activeSelf());
  // Makes the button usable again by hand after the dead end above, for the second half with a
  // working advert manager.
  gameOver->playButton->SetInteractable(true);

  FakeAdverts ads(false);
  gameOver->gameObject()->SetActive(false);  // listeners are added on activation
  gameOver->gameObject()->SetActive(true);
  gameOver->playButton->Press();
  EXPECT_EQ(ads.shown, 1);
  EXPECT_FALSE(gameOver->mCanvas->enabled()) << "the advert covers the screen";
  // The first pair of parentheses fetches the event and the second raises it. The reward comes
  // before the closing, so the spanners are already there when the screen returns.
  StageUILink::onAdEarnedReward()();
  StageUILink::onAdClosed()();
  EXPECT_EQ(gm->GetSpannerAmount(), 3);
  EXPECT_TRUE(gameOver->mCanvas->enabled());
  EXPECT_FALSE(Active(gameOver->adTMP.get()));
  // With three spanners in the wallet the same button restarts the stage, and the advert count has
  // to stay at 1.
  gameOver->playButton->Press();
  EXPECT_EQ(ads.shown, 1);
  EXPECT_FALSE(gameOver->gameObject()->activeSelf()) << "the next press restarts";
}

TEST_F(StageScreensTest, AnAdvertThatCannotBeShownLeavesANoticeAndTheScreen) {
  Open(0);
  FakeAdverts ads(true);
  gameOver->gameObject()->SetActive(true);
  gameOver->DisplayScreen();
  // The fake reports its failure from inside this press, so notice and screen can be checked
  // straight away without running a frame.
  gameOver->playButton->Press();
  EXPECT_EQ(ads.shown, 1);
  EXPECT_TRUE(DialogSystem::DisplayingPopup());
  EXPECT_TRUE(gameOver->mCanvas->enabled());
  EXPECT_TRUE(gameOver->playButton->IsInteractable()) << "the player can try again";
}

// A retry from the pause or the win screen is a new race start: with no
// spanner left it is refused with the notice, and the screen stays as it was.
TEST_F(StageScreensTest, ARetryWithoutASpannerIsRefusedWithTheNoticeFromPauseAndWin) {
  world.SetActiveScene(world.CreateScene("TestStage", true));  // a catalogue stage
  Open(0);
  // The retry is tested as the start of a catalogue stage, so the scene must yield a level item
  // before the refusal means anything.
  ASSERT_TRUE(gm->GetCurrentSceneLevelItem());
  // Closes the notice after checking it, so the check for the win screen cannot pass on the one
  // left by the pause screen.
  auto refused = [&] {
    EXPECT_TRUE(DialogSystem::DisplayingPopup());
    EXPECT_EQ(DialogSystem::instance->notice->content->GetText(), "Not enough spanner.");
    EXPECT_FALSE(SceneManager::PendingLoad()) << "no reload";
    DialogSystem::HideNotice();
  };
  lm->StartRace();
  lm->Pause();
  // LevelManager changes the state and stops time, and this event opens the screen. The tests call
  // both by hand where a press of StagePauseButton brings about both.
  PauseScreen::OnPause();
  pause->Retry();
  EXPECT_TRUE(pause->mCanvas->enabled());
  EXPECT_EQ(Time::timeScale(), 0) << "the race stays paused under the notice";
  refused();
  pause->UnPause();

  win->DisplayScreen("00:10:00", 1, 120, 0);
  // Half a second in, the sequence has more than four seconds to go, so Revealing turns false only
  // if the refused retry cut it off.
  Run(0.5);
  win->ReloadScene();
  EXPECT_TRUE(win->Revealing()) << "the sequence goes on under the notice";
  refused();
}

// --- pause screen ------------------------------------------------------------

TEST_F(StageScreensTest, PauseOpensOnTheEventAndResumeReturnsToTheRace) {
  Open();
  lm->StartRace();
  lm->Pause();
  PauseScreen::OnPause();
  EXPECT_TRUE(pause->mCanvas->enabled());
  EXPECT_TRUE(Active(pause->finger.get()));
  // The time scale is 0 here, so the particles can only appear if they run on unscaled time.
  Run(0.5);
  EXPECT_GT(pause->finger->ParticleCount(), 0) << "the hint moves while time stands still";
  pause->resumeButton->Press();
  EXPECT_FALSE(pause->mCanvas->enabled());
  EXPECT_FALSE(Active(pause->finger.get()));
  EXPECT_EQ(lm->gameState, GameState::Play);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(StageScreensTest, ASecondResumeAfterPausingBeforeTheStartStaysInIntro) {
  Open();
  lm->Pause();
  PauseScreen::OnPause();
  pause->resumeButton->Press();
  // The first press already went back to Intro, the state before the pause. The second finds no
  // pause to undo and must not push the stage on into Play.
  pause->resumeButton->Press();
  EXPECT_EQ(lm->gameState, GameState::Intro);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(StageScreensTest, ThePauseButtonPausesOnlyARace) {
  Open();
  // kScreens has no pause button, so one is added to the finished scene.
  auto* button = root->AddComponent<StagePauseButton>();
  // The race has not been started, so this press also shows that pausing is allowed from the
  // intro. The win state below is the one that refuses it.
  button->Press();
  EXPECT_EQ(lm->gameState, GameState::Pause);
  EXPECT_TRUE(pause->mCanvas->enabled());
  pause->UnPause();

  lm->SetGameState(GameState::Win);
  button->Press();
  EXPECT_EQ(lm->gameState, GameState::Win);
  EXPECT_FALSE(pause->mCanvas->enabled()) << "no pause screen over a finished stage";
}

}  // namespace
}  // namespace vexo
