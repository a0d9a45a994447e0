// The tutorial stage as shipped (assets/scenes/Tutorial.json): its manager,
// pages, demonstrations, surface notice and stage button, with the test
// stand-ins for the car, the camera and the driving controls.
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/car/SurfaceTip.h"
#include "game/race/RaceServices.h"
#include "game/stage/TutorialManager.h"
#include "game/wallet/Spanner.h"
#include "game/ui/stage/UIParticles.h"
#include "game/ui/tutorial/TutorialButton.h"
#include "game/ui/tutorial/TutorialMenu.h"
#include "game/ui/tutorial/TutorialPage.h"
#include "game/ui/tutorial/TutorialVideo.h"
#include "tests/game/stage/StageDoubles.h"
#include "tests/game/stage/StageFixture.h"
#include "tests/game/ui/stage/FakeStageScreenServices.h"

using namespace vexo;
using namespace vexo::testing_stage;

namespace {

// The surface notice's texts: the key stands for the text.
class KeyTexts : public RaceTexts {
 public:
  // The format key answers with a bare placeholder, so a surface name formatted through it comes
  // out unchanged. Any other key comes back as itself, so a text on screen shows which key was
  // looked up.
  std::string GetDynamicText(const std::string& key) const override { return key == "surfaceFormat" ? "{0}" : key; }
};

// Base of the tutorial tests. The scene pointers stay null until LoadTutorial has run, so a test
// calls that first, and the page, notice and checkpoint helpers rely on it.
class TutorialTest : public StageFixture {
 protected:
  void SetUp() override {
    StageFixture::SetUp();
    RegisterGameTypes();
    LoadPhysicsSettings();
    carList = SphereCarCatalogue();
    // The services keep the address of the fixture's own texts, which is why TearDown installs an
    // empty set again before the fixture goes away.
    RaceServices::Install({.texts = &texts});
    // The call log is emptied so that a test finds its own entries there.
    calls.clear();
    gm = MakeGameManager();
  }
  void TearDown() override {
    RaceServices::Install({});
    // The first-run flag is static and would otherwise carry over into the next test.
    GameManager::SetUseDefaultSetting(false);
    StageFixture::TearDown();
  }

  // Loads the tutorial as a first start (pages) or a later one, and runs its first frame.
  void LoadTutorial(bool firstStart) {
    // The flag has to be set before the load: the tutorial picks pages or driving from it and has
    // cleared it again by the end of its first frame.
    GameManager::SetUseDefaultSetting(firstStart);
    SceneManager::LoadSceneNow(world, "Tutorial");
    tm = dynamic_cast<TutorialManager*>(LevelManager::instance.get());
    ASSERT_TRUE(tm);
    GameObject* parts = GameObject::Create("Stand-ins");
    tm->m_Camera = parts->AddComponent<RecordingCamera>();
    tm->mobileInput = controls = parts->AddComponent<RecordingControls>();
    tm->gameOverScreen = parts->AddComponent<RecordingGameOverScreen>();
    menu = dynamic_cast<TutorialMenu*>(tm->tutorialMenu.get());
    tip = dynamic_cast<SurfaceTip*>(tm->surfaceTip.get());
    ASSERT_TRUE(menu && tip && tm->buttonUI);
    ASSERT_TRUE(tip->background) << "the notice has its backing panel";
    Step(1.0 / 60);
    // The car is read only after the first frame has run, unlike the menu and the notice, which
    // are taken straight from the loaded scene.
    car = dynamic_cast<SphereTestCar*>(tm->m_Car.get());
    ASSERT_TRUE(car);
  }

  TutorialPage& Page(int i) { return *menu->page[size_t(i)]; }
  int PageCount() const { return int(menu->page.size()); }
  bool PageOnScreen(int i) { return Page(i).gameObject()->activeInHierarchy(); }
  // Calls Press on the button directly, with no pointer event and no hit test. Callers therefore
  // let enough time pass for the button to appear first.
  void PressNext(int i) { Page(i).nextButton->gameObject()->GetComponent<Button>()->Press(); }
  void ReadAllPages() {
    for (int i = 0; i < PageCount(); ++i) {
      // The next button is still hidden 2.4 s after a page opens and is there at 2.55 s, so 2.6 s
      // is enough for one page.
      Step(2.6);
      PressNext(i);
    }
  }
  bool TipShown() {
    // Both texts and the backing panel must be enabled to count as shown; one of them off is
    // enough for false.
    return tip->surfaceTypeTMP->enabled() && tip->surfaceDescptionTMP->enabled() && tip->background->enabled();
  }
  // Everything a driving player sees besides the car.
  void ExpectStageUIShown(bool shown) {
    EXPECT_EQ(controls->shown, shown);
    EXPECT_EQ(TipShown(), shown);
    EXPECT_EQ(tm->buttonUI->activeSelf(), shown);
  }
  // Drives the car through a checkpoint along its heading.
  void CrossCheckpoint(const std::string& name) {
    Transform* gate = GameObject::Find(name)->transform();
    Rigidbody& body = *car->controller;
    // The car starts 3 units before the gate and is driven at 15 units per second for 20 frames of
    // 1/60 s, about 5 units, so it ends roughly 2 units past the gate. The velocity is set again
    // before each step, which overrides what gravity or contacts did to it in the step before.
    body.transform()->SetPosition(gate->position() - gate->forward() * 3.0f + Vector3(0, 0.6f, 0));
    for (int i = 0; i < 20; ++i) {
      body.SetVelocity(gate->forward() * 15.0f);
      Step(1.0 / 60);
    }
    body.SetVelocity(Vector3(0));
  }

  KeyTexts texts;
  test::FakeStageScreenServices screenServices;
  GameManager* gm = nullptr;
  // Borrowed from the loaded scene, not owned. Each LoadTutorial replaces them, so a copy taken
  // before a second load must not be used after it.
  TutorialManager* tm = nullptr;
  TutorialMenu* menu = nullptr;
  SurfaceTip* tip = nullptr;
  SphereTestCar* car = nullptr;
  RecordingControls* controls = nullptr;
};

TEST_F(TutorialTest, FirstStartShowsThePagesOneSecondInThenHandsTheStageBack) {
  LoadTutorial(true);
  EXPECT_EQ(tm->gameState, GameState::Tutorial);
  EXPECT_TRUE(tm->displayTutorial);
  EXPECT_FALSE(GameManager::UseDefaultSetting()) << "the tutorial clears the first-run flag";
  ExpectStageUIShown(false);
  EXPECT_FALSE(tm->timer->canvasEnabled) << "the practice has no clock";
  ASSERT_TRUE(tm->m_Currency);
  EXPECT_FALSE(tm->m_Currency->GetComponent<Canvas>()->enabled()) << "nor a wallet: it costs and pays nothing";

  // With the first frame this makes about 0.92 s, still inside the one-second wait; the next step
  // brings it to about 1.04 s, just past it.
  Step(0.9);
  EXPECT_FALSE(menu->gameObject()->activeSelf());
  Step(0.12);
  ASSERT_TRUE(PageOnScreen(0));
  tm->Pause();
  EXPECT_EQ(tm->gameState, GameState::Tutorial) << "no pause over the pages";

  // A page is on screen as soon as the one before it is dismissed, with no frame in between, and
  // its button delay counts from that moment. The two steps bracket the delay between 2.4 s and
  // 2.55 s.
  for (int i = 0; i < PageCount(); ++i) {
    EXPECT_TRUE(PageOnScreen(i));
    EXPECT_FALSE(Page(i).NextButtonShown()) << "page " << i;
    Step(2.4);
    EXPECT_FALSE(Page(i).NextButtonShown()) << "page " << i;
    Step(0.15);
    EXPECT_TRUE(Page(i).NextButtonShown()) << "page " << i;
    EXPECT_EQ(tm->gameState, GameState::Tutorial);
    PressNext(i);
    EXPECT_FALSE(PageOnScreen(i));
  }

  EXPECT_EQ(tm->gameState, GameState::Intro);
  EXPECT_FALSE(tm->displayTutorial);
  ExpectStageUIShown(true);
  EXPECT_FALSE(menu->block->gameObject()->activeSelf());
  // The balance is taken right before the start, so the comparison shows that StartRace itself
  // charges nothing.
  const int spanners = gm->GetSpannerAmount();
  tm->StartRace();
  EXPECT_EQ(tm->gameState, GameState::Play);
  EXPECT_EQ(gm->GetSpannerAmount(), spanners);
}

TEST_F(TutorialTest, LaterStartDrivesAtOnceWithoutPagesOrSpanners) {
  LoadTutorial(false);
  EXPECT_EQ(tm->gameState, GameState::Intro);
  ExpectStageUIShown(true);
  // Three times the wait after which a first start would show its pages.
  Step(3);
  EXPECT_FALSE(menu->gameObject()->activeSelf());

  const int spanners = gm->GetSpannerAmount();
  tm->StartRace();
  EXPECT_EQ(tm->gameState, GameState::Play);
  // Half a second of driving, so that a charge made some frames after the start would be noticed
  // too.
  Step(0.5);
  EXPECT_EQ(gm->GetSpannerAmount(), spanners);

  // Pausing hides the stage's interface and resuming brings it back.
  tm->Pause();
  EXPECT_EQ(tm->gameState, GameState::Pause);
  ExpectStageUIShown(false);
  tm->UnPause(true);
  EXPECT_EQ(tm->gameState, GameState::Play);
  ExpectStageUIShown(true);
}

TEST_F(TutorialTest, ExplosionPutsTheCarBackAtTheLastCheckpointASecondLaterWithoutAScreen) {
  LoadTutorial(false);
  tm->StartRace();
  CrossCheckpoint("Checkpoint1");
  // Drops what the start and the checkpoint logged, so the entries checked below come from the
  // explosion and the restart.
  calls.clear();
  car->Explode();
  EXPECT_EQ(tm->gameState, GameState::GameOver);
  EXPECT_TRUE(Called("controls.explosived"));
  EXPECT_FALSE(TipShown());

  Step(0.9);
  EXPECT_EQ(tm->gameState, GameState::GameOver);
  EXPECT_FALSE(Called("car.restore"));
  // 0.9 s is still game over and 1.3 s is past the restart. The state goes back to Intro, not to
  // Play: the car waits at the checkpoint for a new start.
  Step(0.4);
  EXPECT_EQ(tm->gameState, GameState::Intro);
  EXPECT_TRUE(Called("car.restore") && Called("controls.respawned"));
  EXPECT_FALSE(Called("gameOver.display"));
  EXPECT_LT(Vec3::Distance(car->controller->transform()->position(), GameObject::Find("Spawn1")->transform()->position()),
            0.1f);
  EXPECT_TRUE(TipShown());
}

// Leaving the stage during the one-second wait drops what was pending.
TEST_F(TutorialTest, LeavingDuringTheWaitCancelsThePendingPagesOrRestart) {
  struct Case {
    const char* name;
    bool firstStart;
    bool explode;
  };
  // The second pass loads the tutorial again into the same world, so the manager, menu and car
  // pointers are fresh for each case.
  for (const Case& c : {Case{"pages", true, false}, Case{"restart", false, true}}) {
    SCOPED_TRACE(c.name);
    LoadTutorial(c.firstStart);
    if (c.explode) {
      tm->StartRace();
      car->Explode();
    }
    calls.clear();
    // Leaves halfway through the one-second wait, then runs 2 s more, well past the moment the
    // pages or the restart were due. The state stays as it was on leaving.
    Step(0.5);
    tm->ExitLevel();
    Step(2);
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    EXPECT_FALSE(Called("car.restore"));
    EXPECT_EQ(tm->gameState, c.explode ? GameState::GameOver : GameState::Tutorial);
  }
}

TEST_F(TutorialTest, TheStageButtonOpensThePagesAgainAtTheFirstPage) {
  LoadTutorial(true);
  Step(1.1);
  ReadAllPages();
  ASSERT_EQ(tm->gameState, GameState::Intro);
  // A pause and resume first: the pages still hand back the waiting car.
  tm->Pause();
  tm->UnPause(true);
  // The old state is now Pause, so pages that simply went back to the old state would end in
  // Pause. The check for Intro at the end of the test rules that out.
  ASSERT_EQ(tm->oldGameState, GameState::Pause);

  tm->buttonUI->GetComponentInChildren<TutorialButton>()->button->Press();
  EXPECT_EQ(tm->gameState, GameState::Tutorial);
  // The first reading ended on the last page, so opening the menu again has to set the index back.
  EXPECT_EQ(menu->currentPage, 0);
  EXPECT_TRUE(PageOnScreen(0));
  EXPECT_TRUE(menu->block->gameObject()->activeSelf()) << "the stage button shows the block again";
  for (int i = 1; i < PageCount(); ++i) EXPECT_FALSE(PageOnScreen(i));
  ExpectStageUIShown(false);
  Step(2.6);
  EXPECT_TRUE(Page(0).NextButtonShown());

  PressNext(0);
  for (int i = 1; i < PageCount(); ++i) {
    Step(2.6);
    PressNext(i);
  }
  EXPECT_EQ(tm->gameState, GameState::Intro);
  ExpectStageUIShown(true);
}

// The demonstrations' clips press the mock-up controls at their key frames.
TEST_F(TutorialTest, DemonstrationsPressTheMockUpControlsAtTheirKeyFrames) {
  LoadTutorial(true);
  Step(1.1);
  TutorialVideo& pedal = *Page(0).video;
  // The page has already been open about 0.12 s (1.1 s and the first frame, less the one-second
  // wait). This step ends near 1.07 s, after the press at 0.35 + 0.55 = 0.9 s.
  Step(0.95);  // the entrance (0.35 s), then the pedal is pressed at 0.55 s
  EXPECT_EQ(pedal.pedal->sprite, pedal.pressedPedal);
  EXPECT_TRUE(pedal.finger->enabled());
  Step(1.9);
  EXPECT_EQ(pedal.pedal->sprite, pedal.idlePedal);
  EXPECT_FALSE(pedal.finger->enabled());
  PressNext(0);

  // The wheel page: the finger rides the turning wheel but stays upright.
  TutorialVideo& wheel = *Page(1).video;
  // Taken as the page opens, before the wheel has turned, so it serves as the reference for the
  // finger's world angles. The wheel's own turn is read from its local angles.
  const Vector3 upright = wheel.finger->transform()->eulerAngles();
  Step(1.35);
  EXPECT_EQ(wheel.wheel->sprite, wheel.pressedWheel);
  EXPECT_GT(std::abs(wheel.wheel->transform()->localEulerAngles().z), 20.0f);
  EXPECT_LT(Vec3::Distance(wheel.finger->transform()->eulerAngles(), upright), 0.01f);
  // 1.35 s and 1.3 s make 2.65 s on this page, enough for its next button to appear. The third
  // page is only waited out.
  Step(1.3);
  PressNext(1);
  Step(2.6);
  PressNext(2);

  // Drifting throws up snow from the start to the end of the slide.
  TutorialVideo& drift = *Page(3).video;
  // The entrance plus 1.2 s of the clip lands inside the slide; 2 s later the slide is over. Both
  // the clip's flag and the particle system itself are checked.
  Step(0.35 + 1.2);
  EXPECT_TRUE(drift.onDraftEffect);
  EXPECT_TRUE(drift.draftEffect->isPlaying());
  Step(2.0);
  EXPECT_FALSE(drift.onDraftEffect);
  EXPECT_FALSE(drift.draftEffect->isPlaying());
}

}  // namespace
