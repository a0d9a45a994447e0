/*
 * Plays a small stage on the real physics world and checks what the race does to game state,
 * clock, wallet, save data and course objects. SetUp registers types and clears shared records;
 * each test then calls LoadStage itself, so it can first change the save or the spanners that the
 * stage will read. After that a test drives the car's body along z, advances time with Step, and
 * compares the call journal and the objects' fields. The journal is often cleared midway so that
 * earlier entries cannot satisfy a later check. The scene loader tests at the end also wait in
 * real time, because loading happens on a worker thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/GameTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Layers.h"
#include "game/data/SerializableHelper.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIModule.h"
#include "game/race/RaceBurst.h"
#include "game/race/RaceSummary.h"
#include "engine/audio/AudioSystem.h"
#include "game/stage/RunGhost.h"
#include "game/stage/SavePointManager.h"
#include "game/ui/stage/PauseScreen.h"
#include "game/core/SceneLoader.h"
#include "game/wallet/Spanner.h"
#include "game/stage/Timer.h"
#include "tests/game/race/FakeRaceServices.h"
#include "tests/game/stage/StageDoubles.h"
#include "tests/game/stage/StageFixture.h"
#include "tests/game/ui/stage/FakeStageScreenServices.h"

using namespace vexo;
using namespace vexo::testing_stage;

namespace {

// The race's fields of the run report, as the runner would print them.
nlohmann::json RaceReport() {
  // Built afresh from the current summary on each call, so it shows the race as it stands at that
  // moment.
  nlohmann::json report = nlohmann::json::object();
  RaceSummary::Current().WriteSummary(report);
  return report;
}

// Records one element of a section, to see which sections are reset and stopped.
class SectionProbe : public ResetObject {
 public:
  // The object's name goes into the entry, so a reset of section 1 is logged as "Probe1.reset".
  void OnReset() override { calls.push_back(gameObject()->name() + ".reset"); }
  void OnStop() override { calls.push_back(gameObject()->name() + ".stop"); }
};

// The cube's burst piece: records whether it was reset before it was placed and burst.
class RecordingBurst : public RaceBurst {
 public:
  void ResetPiece() override { calls.push_back("burst.reset"); }
  void Bomb() override {
    calls.push_back("burst.bomb");
    // Read at the moment of the burst, so a piece that was placed only afterwards would show the
    // wrong position.
    burstAt = transform()->position();
  }
  // Static because the piece is instantiated from a prefab by the cube, and the test holds no
  // pointer to that instance.
  static inline Vector3 burstAt{0};
};

class StageTest : public StageFixture {
 protected:
  void SetUp() override {
    StageFixture::SetUp();
    // The stage scene is dressed for play (meshes, camera, its front end, music).
    RegisterGameTypes();
    LoadPhysicsSettings();
    RegisterComponent<SectionProbe>("SectionProbe");
    RegisterComponent<RecordingBurst>("RecordingBurst");
    carList = SphereCarCatalogue();
    calls.clear();
    submitted.clear();
    // The summary is shared by the whole program, so explosions and falls counted by an earlier
    // test have to go.
    RaceSummary::Current() = RaceSummary{};
    // The event is static and outlives the fixture, while the handler captures `this`. The scoped
    // connection ends the subscription with the fixture, so a later test's score does not reach a
    // destroyed object.
    submitConn = ScopedConnection(LevelManager::OnSubmitScore, LevelManager::OnSubmitScore.Subscribe(
                                                                   [this](const std::string& board, int score) {
                                                                     submitted.emplace_back(board, score);
                                                                   }));
    savePointConn = ScopedConnection(SavePointManager::OnSavePoint,
                                     SavePointManager::OnSavePoint.Subscribe([](Transform*, int n) {
                                       calls.push_back("savePoint." + std::to_string(n));
                                     }));
    gm = MakeGameManager();
  }

  // Loads the test stage, puts the stand-ins in, and runs its first frame.
  void LoadStage(bool testMode = false) {
    SceneManager::LoadSceneNow(world, "TestStage");
    lm = LevelManager::instance.get();
    ASSERT_TRUE(lm);
    // Set after the load but before the first frame, so the first frame's set-up already sees it.
    // The doubles below go in within the same gap, which is how the camera and controls come to
    // receive the car.
    lm->testMode = testMode;
    GameObject* parts = GameObject::Create("Stand-ins");
    lm->m_Camera = camera = parts->AddComponent<RecordingCamera>();
    lm->mobileInput = controls = parts->AddComponent<RecordingControls>();
    lm->bgmPlayer = parts->AddComponent<RecordingMusic>();
    lm->winGameScreen = win = parts->AddComponent<RecordingWinScreen>();
    // The game-over screen needs an object of its own because it is switched off here. Sharing one
    // with the camera and controls would switch those off too, and starting inactive lets a test
    // prove that it was shown.
    GameObject* gameOver = GameObject::Create("GameOverScreen");
    lm->gameOverScreen = gameOverScreen = gameOver->AddComponent<RecordingGameOverScreen>();
    gameOver->SetActive(false);
    manager = lm->saveManager.get();
    for (int i = 0; i < 3; ++i) {
      GameObject* probe = GameObject::Create("Probe" + std::to_string(i));
      probe->AddComponent<SectionProbe>();
      // Section i gets a container on the same object as probe i, so respawning or stopping that
      // section reaches the probe and shows up in the journal.
      manager->spanwer[size_t(i)]->subObjects.emplace_back(probe->AddComponent<ResetContainer>());
    }
    Step(1.0 / 60);
    // The car exists only after the first frame. The cast proves that it came from the test
    // catalogue and gives access to `controller` and Explode.
    car = dynamic_cast<SphereTestCar*>(lm->m_Car.get());
    ASSERT_TRUE(car);
  }

  Rigidbody& Body() { return *car->controller; }
  Vector3 CarPosition() { return Body().transform()->position(); }
  // Clears the velocity as well, so the car does not carry its old speed away from the new place.
  void Teleport(const Vector3& p) {
    Body().transform()->SetPosition(p);
    Body().SetVelocity(Vector3(0));
  }
  // Drives straight ahead (along z) until the car is past `z`, then stops it.
  void DriveTo(float z, float x = 0) {
    // At speed 20 a frame covers about 0.33 units, so the car stops slightly past `z`. The cap of
    // 1800 frames is 30 seconds of game time; a blocked car ends the loop there, and the test's
    // own checks then decide.
    for (int frame = 0; frame < 60 * 30 && CarPosition().z < z; ++frame) {
      // A blown-up car has its body switched off and would not move again.
      if (!car->controller->gameObject()->activeInHierarchy()) return;
      Vector3 p = CarPosition();
      // Holds the lane against drift and also makes lane changes: DriveTo(125, 6) from x = 0 jumps
      // sideways on its first frame.
      if (std::abs(p.x - x) > 0.01f) Teleport({x, p.y, p.z});
      // The vertical speed is kept so that gravity still acts on the car.
      Body().SetVelocity({0, Body().velocity().y, 20});
      Step(1.0 / 60);
    }
    Body().SetVelocity(Vector3(0));
  }
  // Runs until the restart routine has put the car back (a few physics steps).
  void Restart() {
    lm->RestartGame();
    // RestartGame finishes over several physics steps, so the state is polled. The limit of 30
    // frames, half a second, turns a routine that never ends into a failure rather than a hang.
    for (int i = 0; i < 30 && lm->gameState != GameState::Intro; ++i) Step(1.0 / 60);
    ASSERT_EQ(lm->gameState, GameState::Intro);
  }
  // Active objects only, as GameObject::Find.
  GameObject* Object(const std::string& name) { return GameObject::Find(name); }
  // Goes through the manager's list because a collected cube is inactive and a search by name
  // would not find it.
  GameObject* Cube(int i) { return manager->m_BlueCube[size_t(i)]->gameObject(); }

  test::FakeStageScreenServices screenServices;  // the stage's own screens are loaded too
  GameManager* gm = nullptr;
  LevelManager* lm = nullptr;
  SavePointManager* manager = nullptr;
  SphereTestCar* car = nullptr;
  RecordingCamera* camera = nullptr;
  RecordingControls* controls = nullptr;
  RecordingWinScreen* win = nullptr;
  RecordingGameOverScreen* gameOverScreen = nullptr;
  std::vector<std::pair<std::string, int>> submitted;
  // Declared after `submitted`, so they are destroyed first and the handler cannot write to a
  // vector that is already gone.
  ScopedConnection submitConn, savePointConn;
};

// ---- the level manager's states ----------------------------------------------

TEST_F(StageTest, FirstFrameWiresTheCarCameraControlsAndClock) {
  LoadStage();
  EXPECT_EQ(lm->gameState, GameState::Intro);
  EXPECT_EQ(CountOf("car.initalize"), 1);
  // The tolerance leaves room for the body to settle during the one frame that has run.
  EXPECT_LT(Vec3::Distance(CarPosition(), {0, 0.5f, 0}), 0.05f) << "the car starts at the start";
  EXPECT_EQ(camera->followed.get(), car);
  EXPECT_EQ(controls->loadedCar.get(), car);
  EXPECT_EQ(controls->carId, "001");
  EXPECT_EQ(lm->timer->timeLimits, (std::vector<float>{30, 40, 50}));
  EXPECT_EQ(lm->timer->timerText, "00:00:00");
  EXPECT_FALSE(lm->timer->IsActive());
}

TEST_F(StageTest, PauseAndResumeReturnToTheStateBeforeThePause) {
  LoadStage();
  lm->Pause();
  EXPECT_EQ(lm->gameState, GameState::Pause);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_FALSE(lm->timer->canvasEnabled);
  EXPECT_FALSE(controls->shown);
  EXPECT_TRUE(Called("engine.pause") && Called("music.pause"));
  lm->UnPause(true);
  EXPECT_EQ(lm->gameState, GameState::Intro);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(lm->timer->canvasEnabled && controls->shown);
  EXPECT_TRUE(Called("engine.unpause"));
  EXPECT_FALSE(Called("music.play") || Called("music.fadeIn(first)")) << "no music before the race starts";

  lm->StartRace();
  EXPECT_EQ(lm->gameState, GameState::Play);
  EXPECT_TRUE(Called("music.fadeIn(first)"));
  EXPECT_TRUE(lm->timer->IsActive());
  Step(1);
  lm->Pause();
  // Two more seconds pass with time scale 0. A clock that ignored the scale would read about 3
  // instead of 1.
  Step(2);
  const float paused = lm->timer->currentTime;
  EXPECT_NEAR(paused, 1, 0.05) << "the clock stands still while paused";
  // The first resume already logged "engine.unpause", which would otherwise satisfy the check
  // below.
  calls.clear();
  lm->UnPause(true);
  EXPECT_EQ(lm->gameState, GameState::Play);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(Called("music.play") && Called("engine.unpause"));

  // The resume left oldGameState at Pause. Setting Play again turns it into Play, so even an
  // unchanged state is stored as the old one.
  lm->SetGameState(GameState::Play);
  EXPECT_EQ(lm->oldGameState, GameState::Play);
  EXPECT_EQ(lm->gameState, GameState::Play);
}

TEST_F(StageTest, ResumeActsOnlyFromThePausedState) {
  LoadStage();
  lm->Pause();
  lm->UnPause(true);
  ASSERT_EQ(lm->gameState, GameState::Intro);
  calls.clear();
  lm->UnPause(true);  // a second resume: oldGameState is now Pause
  EXPECT_EQ(lm->gameState, GameState::Intro) << "no Play without a race start";
  EXPECT_FALSE(Called("music.play"));
  EXPECT_FALSE(lm->timer->IsActive());

  lm->StartRace();
  // A resume that returned blindly to the previous state would take a running race out of Play.
  lm->UnPause(true);
  EXPECT_EQ(lm->gameState, GameState::Play);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(StageTest, EachRaceStartCostsOneSpanner) {
  gm->SetSpannerAmount(15, true);
  LoadStage();
  lm->StartRace();
  EXPECT_EQ(gm->GetSpannerAmount(), 14);
  // The wallet panel of the authored stage slides up out of view as the race starts.
  ASSERT_TRUE(lm->m_Currency && lm->m_Currency->mPanel);
  // Half a second, enough for the panel's slide to reach its end position.
  for (int i = 0; i < 30; ++i) Step(1.0 / 60);
  EXPECT_EQ(lm->m_Currency->mPanel->rect()->anchoredPosition(), Vector2(0, 80));
}

TEST_F(StageTest, ExplosionShowsGameOverAndRestartKeepsTheClock) {
  gm->SetSpannerAmount(15, true);
  LoadStage();
  lm->StartRace();
  DriveTo(10);
  const float atExplosion = lm->timer->currentTime;
  car->Explode();
  EXPECT_EQ(lm->gameState, GameState::GameOver);
  EXPECT_FALSE(lm->timer->IsActive());
  EXPECT_FALSE(lm->timer->canvasEnabled);
  EXPECT_TRUE(Called("controls.explosived") && Called("music.pause"));
  // Together with the 0.2 below this brackets the delay: the screen is still hidden 1.4 seconds
  // after the explosion and visible by 1.6.
  Step(1.4);
  EXPECT_FALSE(gameOverScreen->gameObject()->activeSelf());
  Step(0.2);
  EXPECT_TRUE(gameOverScreen->gameObject()->activeSelf());
  EXPECT_EQ(CountOf("gameOver.display"), 1);

  car->Explode();
  EXPECT_EQ(CountOf("gameOver.display"), 1) << "no second explosion outside Play";

  calls.clear();
  const auto stepsBefore = world.time().fixedStepCount;
  lm->RestartGame();
  // No frame has run since RestartGame, so the car is parked and the section reset inside the call
  // itself; the rest follows over physics steps.
  EXPECT_TRUE(Called("car.restore"));
  EXPECT_TRUE(Called("Probe0.reset")) << "the current section is respawned at once";
  for (int i = 0; i < 30 && lm->gameState != GameState::Intro; ++i) Step(1.0 / 60);
  ASSERT_EQ(lm->gameState, GameState::Intro);
  EXPECT_EQ(world.time().fixedStepCount - stepsBefore, 3) << "restore, two steps, transport, one step, back";
  // An exact comparison, so an extra or reordered call fails too. The camera lets go before the
  // car is transported and follows again only once it is at the spawn point, and the controls hear
  // of the respawn last.
  EXPECT_EQ(calls, (std::vector<std::string>{"car.restore", "camera.unfollow", "Probe0.reset", "car.transport",
                                             "camera.focus", "camera.follow", "controls.respawned"}));
  EXPECT_LT(Vec3::Distance(CarPosition(), {0, 0.5f, 0}), 0.1f) << "back at the start";
  EXPECT_TRUE(lm->timer->canvasEnabled);
  // The clock has stood still since the explosion, through the wait for the screen and through the
  // restart.
  EXPECT_FLOAT_EQ(lm->timer->currentTime, atExplosion);

  lm->StartRace();
  EXPECT_TRUE(Called("music.fadeIn(again)"));
  // 15 at first, 14 after the first start, 13 after this one.
  EXPECT_EQ(gm->GetSpannerAmount(), 13) << "the restart costs another spanner";
  Step(0.5);
  EXPECT_NEAR(lm->timer->currentTime, atExplosion + 0.5f, 0.05) << "the lap time goes on";
  EXPECT_EQ(RaceReport()["explosions"], 1);
}

TEST_F(StageTest, FinishCreditsCrownAndNewCubesSavesTheRecordAndSubmitsTheScore) {
  gm->SetGemAmount(1000, true);
  LoadStage();
  lm->StartRace();
  DriveTo(85);  // cubes 0 and 1 collected, cube 2 left alone below
  EXPECT_EQ(manager->GetEarnedCube(), 2);
  // 35 lies between the stage's limits of 30 and 40, which the checks below expect to give crown 1
  // and 60 gems. The clock is still running and adds the rest of the drive.
  lm->timer->currentTime = 35;  // a Great lap
  // In the lane at x = 6 the car passes beside cube 2, which stands on the centre line between z =
  // 95 and 105.
  DriveTo(125, 6);

  ASSERT_EQ(lm->gameState, GameState::Win);
  EXPECT_FALSE(lm->timer->IsActive());
  // Worked out from the stopped clock, since the exact finishing time depends on the physics
  // steps.
  const int score = Timer::GetTimeScore(lm->timer->currentTime);
  EXPECT_EQ(win->crown, 1);
  EXPECT_EQ(win->crownReward, 60);
  EXPECT_EQ(win->cubeReward, 500);
  EXPECT_EQ(win->record, lm->timer->getCurrentTimeString());
  // 1000 at the start, plus 60 for the crown and 500 for two cubes.
  EXPECT_EQ(gm->GetGemAount(), 1560);
  // Read back from the store rather than from the game manager, to prove that the new amount was
  // saved and not just held in memory.
  const auto wallet = SerializableHelper::Deserialize<CurrencyState>(store.GetString("CurrencySave"));
  EXPECT_EQ(wallet.gem, 1560) << "credited and saved before the win screen counts it up";

  const StageSaveState* record = gm->GetLevelSave("1");
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->isCompleted);
  EXPECT_EQ(record->score, score);
  EXPECT_EQ(record->crown, 1);
  EXPECT_EQ(record->earnedBlueCube, (std::vector<bool>{true, true, false}));
  EXPECT_NE(store.GetString("LevelSave").find("<crown>1</crown>"), std::string::npos);

  // Comparing the whole list also proves that the score was submitted exactly once.
  EXPECT_EQ(submitted, (std::vector<std::pair<std::string, int>>{{"Stage1Leaderboard", score}}));
  EXPECT_TRUE(Called("music.fadeOut") && Called("controls.finish"));
  EXPECT_FALSE(lm->timer->canvasEnabled);

  auto report = RaceReport();
  EXPECT_EQ(report["finished"], true);
  EXPECT_EQ(report["crown"], 1);
  EXPECT_EQ(report["gemsEarned"], 560);
  EXPECT_EQ(report["explosions"], 0);
  EXPECT_FLOAT_EQ(report["lapTime"].get<float>(), lm->timer->currentTime);

  // Across the line again: nothing more happens.
  Teleport({6, 0.5f, 115});
  DriveTo(125, 6);
  EXPECT_EQ(CountOf("win.display"), 1);
}

TEST_F(StageTest, FinishLineActsOnlyWhileTheRaceRuns) {
  LoadStage();
  // z = 115 is short of the line and 125 is beyond it, so each drive between them crosses it once.
  Teleport({6, 0.5f, 115});
  DriveTo(125, 6);
  EXPECT_EQ(lm->gameState, GameState::Intro) << "crossing before the start does not win";
  // The collider is switched off by a counted finish. If a crossing in Intro did that too, the
  // race that follows could not be won.
  EXPECT_TRUE(Object("Finish")->GetComponent<Collider>()->enabled()) << "the line stays armed";

  // The car stands beyond the line after the first drive and has to be put back before it can
  // cross again.
  Teleport({6, 0.5f, 115});
  lm->StartRace();
  DriveTo(125, 6);
  EXPECT_EQ(lm->gameState, GameState::Win);
  EXPECT_FALSE(Object("Finish")->GetComponent<Collider>()->enabled());
}

TEST_F(StageTest, LeavingAFinishedStageKeepsItFinished) {
  LoadStage();
  lm->StartRace();
  Teleport({6, 0.5f, 115});
  DriveTo(125, 6);
  ASSERT_EQ(lm->gameState, GameState::Win);
  calls.clear();

  lm->ExitLevel();
  EXPECT_EQ(lm->gameState, GameState::Win) << "the race is not reopened while the next scene loads";
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(Called("music.stop"));
  EXPECT_FALSE(Called("music.play"));

  // Leaving must not pass through Play even briefly, because the car accepts an explosion in that
  // state and would turn the win into a game over.
  car->Explode();
  EXPECT_EQ(lm->gameState, GameState::Win) << "the car cannot blow up on a finished stage";
  lm->Pause();  // the back key during the load
  EXPECT_EQ(lm->gameState, GameState::Win);
  EXPECT_EQ(Time::timeScale(), 1) << "no time scale 0 carried into the next scene";
}

TEST_F(StageTest, ExitFromThePauseScreenResumesFirst) {
  LoadStage();
  lm->StartRace();
  lm->Pause();
  // Leaving here ends in Play with time running, unlike leaving a finished stage, because the
  // pause is undone first. Otherwise the next scene would begin at time scale 0.
  lm->ExitLevel();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(lm->gameState, GameState::Play);
  EXPECT_TRUE(Called("music.stop"));
}

// ---- checkpoints, sections and cubes -----------------------------------------

TEST_F(StageTest, PassingACheckpointMovesTheRespawnAndStopsTheSectionBehind) {
  LoadStage();
  lm->StartRace();
  GameObject* crate0 = Object("Crate0");
  GameObject* crate1 = Object("Crate1");
  const Vector3 crate0At = crate0->transform()->position();
  const Vector3 crate1At = crate1->transform()->position();

  DriveTo(45);
  EXPECT_EQ(manager->saveIndex, 1);
  EXPECT_EQ(manager->checkPoint.get(), Object("Spawn1")->transform());
  EXPECT_EQ(CountOf("Probe0.stop"), 1);
  EXPECT_EQ(CountOf("savePoint.1"), 1);
  // The clock hands the split to the stage screen's banner.
  ASSERT_NE(lm->timer->displayLapTime.get(), nullptr);
  // Only the minutes are compared, as the rest of the split depends on how the physics steps fall.
  EXPECT_EQ(lm->timer->displayLapTime->timeText.substr(0, 3), "00:");
  EXPECT_FALSE(Object("Checkpoint1")->GetComponent<Collider>()->enabled());

  // The wall rises behind the car and the flags drop onto the checkpoint.
  GameObject* wall = Object("Wall1");
  EXPECT_TRUE(wall->activeSelf());
  // Gives the wall's rise and the flags' drop time to finish before their end heights are
  // compared.
  Step(2.5);
  EXPECT_NEAR(wall->transform()->position().y, 2, 1e-3);
  EXPECT_NEAR(Object("Flag1L")->transform()->position().y, 2.5, 1e-3);
  EXPECT_TRUE(Object("Flag1R")->activeSelf());

  // Back and forth over the checkpoint: it was taken once.
  Teleport({0, 0.5f, 35});
  DriveTo(45);
  EXPECT_EQ(CountOf("savePoint.1"), 1);

  // Both crates are moved far away so that the restart shows which section it respawns: crate 1
  // must return while crate 0 must not.
  crate0->transform()->SetPosition({50, 0, 0});
  crate1->transform()->SetPosition({50, 0, 0});
  calls.clear();
  car->Explode();
  Restart();
  EXPECT_TRUE(Called("Probe1.reset"));
  EXPECT_FALSE(Called("Probe0.reset") || Called("Probe2.reset")) << "only the current section respawns";
  EXPECT_EQ(crate1->transform()->position(), crate1At);
  EXPECT_NE(crate0->transform()->position(), crate0At) << "the section behind stays as it is";
  EXPECT_LT(Vec3::Distance(CarPosition(), Object("Spawn1")->transform()->position()), 0.1f);
}

// The game-over screen is told what ended the run (a blast or a fall off the
// course) and where the retry puts the car; the report counts the falls.
TEST_F(StageTest, GameOverSaysWhatEndedTheRunAndWhereTheRetryStarts) {
  struct Case {
    const char* name;
    float driveTo;  // checkpoint 1 is at z = 40
    bool fell;
  };
  const Case cases[] = {{"blast before the first checkpoint", 25, false},
                        {"fall before the first checkpoint", 25, true},
                        {"blast after checkpoint 1", 45, false},
                        {"fall after checkpoint 1", 45, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads the stage again within one test, so SetUp does not clear the summary between
    // them. Without this, the blast after checkpoint 1 would still report the fall of the case
    // before it.
    RaceSummary::Current() = RaceSummary{};
    LoadStage();
    lm->StartRace();
    DriveTo(c.driveTo);
    car->Explode(c.fell);
    // Just past the delay of the game-over screen, which is not yet active at 1.4 seconds.
    Step(1.6);
    auto* screen = dynamic_cast<RecordingGameOverScreen*>(lm->gameOverScreen.get());
    ASSERT_TRUE(screen && screen->gameObject()->activeSelf());
    EXPECT_EQ(screen->fell, c.fell);
    EXPECT_EQ(screen->fromCheckpoint, c.driveTo > 40);
    // The default of 0 covers a report that leaves the key out when there were no falls.
    EXPECT_EQ(RaceReport().value("falls", 0), c.fell ? 1 : 0);
    Restart();
    const Vector3 spawn = c.driveTo > 40 ? Object("Spawn1")->transform()->position() : Vector3(0, 0.5f, 0);
    EXPECT_LT(Vec3::Distance(CarPosition(), spawn), 0.1f) << "the retry starts where the screen said";
  }
}

// R, a controller's Back or the pause screen: the stage as it began, with no
// reload. Every section respawned, the checkpoint passed armed again with its
// wall and flags back, the cubes of this run back (an earlier run's stay
// taken), the clock at zero, the car at the start; the next start costs a
// spanner, and with none left the restart is refused with the notice.
TEST_F(StageTest, ARestartFromTheStartLinePutsTheCourseBackAsTheStageBegan) {
  test::FakeRaceServices raceServices;
  std::vector<std::string> notices;
  raceServices.notice = [&](const std::string& text) { notices.push_back(text); };
  // Written before the stage is loaded, because saved cubes are hidden while the stage sets itself
  // up.
  gm->GetLevelSave("1")->earnedBlueCube = {false, true, false};
  gm->SetSpannerAmount(15, true);
  LoadStage();
  GameObject* wall = GameObject::Find("Wall1");
  // The search finds active objects only, so this is false when the wall starts hidden. The same
  // search after the restart must give the same answer.
  const bool wallShown = wall && wall->activeSelf();
  GameObject* crate1 = Object("Crate1");
  const Vector3 crate1At = crate1->transform()->position();
  lm->StartRace();
  DriveTo(45);
  ASSERT_EQ(manager->saveIndex, 1);
  ASSERT_FALSE(Cube(0)->activeSelf());
  Step(2.5);  // the wall has risen
  crate1->transform()->SetPosition({50, 0, 0});
  lm->Pause();  // from the pause screen: time runs again
  calls.clear();

  // Unlike RestartGame, this works within the call: the checks up to the next Step run before
  // another frame. Only the car's position is checked after one.
  ASSERT_TRUE(lm->RestartFromStart());
  EXPECT_EQ(lm->gameState, GameState::Intro);
  EXPECT_EQ(Time::timeScale(), 1);
  for (const char* section : {"Probe0.reset", "Probe1.reset", "Probe2.reset"}) EXPECT_TRUE(Called(section)) << section;
  EXPECT_EQ(crate1->transform()->position(), crate1At);
  EXPECT_TRUE(Object("Checkpoint1")->GetComponent<Collider>()->enabled());
  wall = GameObject::Find("Wall1");
  EXPECT_EQ(wall != nullptr, wallShown) << "the wall is down again";
  EXPECT_EQ(manager->saveIndex, 0);
  EXPECT_EQ(manager->checkPoint.get(), manager->startingPoint.get());
  EXPECT_TRUE(Cube(0)->activeSelf()) << "this run's cube is back";
  EXPECT_FALSE(Cube(1)->activeSelf()) << "an earlier run's cube stays taken";
  EXPECT_EQ(lm->timer->currentTime, 0);
  EXPECT_FALSE(lm->timer->IsActive());
  EXPECT_TRUE(lm->timer->canvasEnabled);
  Step(1.0 / 60);
  EXPECT_LT(Vec3::Distance(CarPosition(), {0, 0.5f, 0}), 0.1f) << "back at the start";

  // Raced again: the checkpoint counts once more and the start costs a spanner.
  const int spanners = gm->GetSpannerAmount();
  lm->StartRace();
  EXPECT_EQ(gm->GetSpannerAmount(), spanners - 1);
  DriveTo(45);
  // The journal was cleared after the first pass, so this single entry comes from the second race.
  EXPECT_EQ(CountOf("savePoint.1"), 1);
  EXPECT_EQ(manager->saveIndex, 1);

  // None left: refused with the notice, the race goes on.
  gm->SetSpannerAmount(0, true);
  const float clock = lm->timer->currentTime;
  EXPECT_FALSE(lm->RestartFromStart());
  EXPECT_EQ(notices, std::vector<std::string>{"notEnoughSpanner"});
  EXPECT_EQ(lm->gameState, GameState::Play);
  EXPECT_EQ(lm->timer->currentTime, clock);
  EXPECT_EQ(manager->saveIndex, 1);
}

// The stage's own pause screen: its restart button takes the race back to the
// start line and closes the screen; its ghost switch shows which way it is
// and flips the kept choice.
TEST_F(StageTest, ThePauseScreensRestartAndGhostSwitch) {
  gm->SetSpannerAmount(15, true);
  LoadStage();
  auto screens = Prefab::Load("prefabs/stage/stage_ui");
  ASSERT_TRUE(screens);
  // The argument includes inactive children, so the screen is found even if it starts hidden.
  PauseScreen* pause = Instantiate(*screens)->GetComponentInChildren<PauseScreen>(true);
  ASSERT_TRUE(pause && pause->restartButton && pause->ghostButton && pause->ghostOn && pause->ghostOff);
  // Gives the newly created screen a frame for its own set-up before it is opened.
  Step(1.0 / 60);
  lm->StartRace();
  DriveTo(45);
  lm->Pause();
  PauseScreen::OnPause();
  ASSERT_TRUE(pause->mCanvas->enabled());

  // Read rather than assumed, because the choice is kept and an earlier run may have changed it.
  const bool before = RunGhost::Enabled();
  EXPECT_EQ(pause->ghostOn->activeSelf(), before);
  EXPECT_NE(pause->ghostOff->activeSelf(), before);
  // Two clicks test both directions and leave the kept choice as it was found.
  for (bool expected : {!before, before}) {
    pause->ghostButton->onClick();
    EXPECT_EQ(RunGhost::Enabled(), expected);
    EXPECT_EQ(pause->ghostOn->activeSelf(), expected);
    EXPECT_NE(pause->ghostOff->activeSelf(), expected);
  }

  pause->restartButton->onClick();
  EXPECT_FALSE(pause->mCanvas->enabled());
  EXPECT_EQ(lm->gameState, GameState::Intro);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(manager->saveIndex, 0);
  EXPECT_EQ(lm->timer->currentTime, 0);
  Step(1.0 / 60);
  EXPECT_LT(Vec3::Distance(CarPosition(), {0, 0.5f, 0}), 0.1f);
}

TEST_F(StageTest, ExplosionBeforeTheFirstCheckpointRespawnsSectionZeroAndKeepsCubes) {
  LoadStage();
  lm->StartRace();
  // z = 25 is past cube 0 but short of checkpoint 1 at z = 40, so section 0 is still the current
  // one.
  DriveTo(25);
  EXPECT_FALSE(Cube(0)->activeSelf());
  car->Explode();
  Restart();
  EXPECT_TRUE(Called("Probe0.reset"));
  EXPECT_FALSE(Called("Probe1.reset"));
  EXPECT_LT(Vec3::Distance(CarPosition(), {0, 0.5f, 0}), 0.1f);
  // A retry after an explosion keeps this run's cubes, whereas RestartFromStart gives them back.
  EXPECT_FALSE(Cube(0)->activeSelf()) << "a collected cube stays collected";
  EXPECT_EQ(manager->GetEarnedCube(), 1);
}

TEST_F(StageTest, CubesCollectedInEarlierRunsAreHiddenAndNotPaidAgain) {
  gm->GetLevelSave("1")->earnedBlueCube = {true, false, false};
  LoadStage();
  EXPECT_FALSE(Cube(0)->activeSelf());
  // Counts the cubes still to be collected: three on the stage less the one already saved.
  EXPECT_EQ(manager->initCubeCount, 2);
  lm->StartRace();
  // Starts beyond cubes 0 and 1, so cube 2 is the one collected on the way.
  Teleport({0, 0.5f, 95});
  DriveTo(105);
  EXPECT_EQ(manager->GetEarnedCube(), 1);
  // The count above covers this run alone, while this list joins it with the save: cube 0 from
  // earlier, cube 2 from now.
  EXPECT_EQ(manager->GetBlueCubeState(), (std::vector<bool>{true, false, true}));
}

TEST_F(StageTest, ACollectedCubeBurstsWhereItStoodAndHides) {
  LoadStage();
  BlueCube* cube = manager->m_BlueCube[0].get();
  cube->destructibleCube = MakePrefab("test/cube_burst", R"({"format": "vexo-scene/1", "objects": [
      {"id": 1, "name": "Burst", "components": [{"type": "RecordingBurst", "id": 2}]}]})");
  cube->openEffect = MakePrefab("test/open_effect", R"({"format": "vexo-scene/1", "objects": [
      {"id": 1, "name": "OpenEffect"}]})");
  const Vector3 cubeAt = cube->transform()->position();
  lm->StartRace();
  calls.clear();
  DriveTo(25);

  EXPECT_FALSE(cube->gameObject()->activeSelf());
  // The piece must be reset before it bursts. The short drive ends before the first checkpoint, so
  // nothing else is expected in the journal.
  EXPECT_EQ(calls, (std::vector<std::string>{"burst.reset", "burst.bomb"}));
  EXPECT_EQ(RecordingBurst::burstAt, cubeAt);
  // Instantiate adds "(Clone)" to the prefab's name.
  GameObject* effect = Object("OpenEffect(Clone)");
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->transform()->position(), cubeAt);
}

TEST_F(StageTest, OnlyTheCarCollectsACube) {
  // What else flies through a cube: a projectile (a kinematic trigger), the
  // debris of an explosion, and an untagged body on the default layer (a
  // pooled effect with a collider, a car's explosion part).
  struct Flyer {
    const char* layer;
    bool kinematicTrigger;
  };
  // The last flyer is on the car's own layer but lacks the "Player" tag, so the layer alone must
  // not be enough to collect a cube.
  const Flyer flyers[] = {{"Projectile", true}, {"PlayerProjectile", true}, {"Debris", false},
                          {"Default", false}, {"Player", false}};
  LoadStage();
  lm->StartRace();
  GameObject* cube = Cube(0);
  const Vector3 cubeAt = cube->transform()->position();
  for (const Flyer& flyer : flyers) {
    GameObject* thing = GameObject::Create(std::string("Flyer") + flyer.layer);
    thing->SetLayer(LayerMask::NameToLayer(flyer.layer));
    thing->transform()->SetPosition(cubeAt + Vector3(0, 0, -3));
    auto* body = thing->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetIsKinematic(flyer.kinematicTrigger);
    thing->AddComponent<SphereCollider>()->SetIsTrigger(flyer.kinematicTrigger);
    for (int frame = 0; frame < 30; ++frame) {
      // Straight through the cube, one step at a time, as a projectile flies.
      thing->transform()->SetPosition(cubeAt + Vector3(0, 0, -3 + 0.2f * float(frame)));
      // 12 units a second equals 0.2 a frame, so the velocity of a dynamic body agrees with the
      // movement set by hand.
      if (!flyer.kinematicTrigger) body->SetVelocity({0, 0, 12});
      Step(1.0 / 60);
    }
    EXPECT_TRUE(cube->activeSelf()) << "a " << flyer.layer << " body passing through collected the cube";
    Destroy(thing);
    // Lets the destruction take effect before the next flyer is made.
    Step(1.0 / 60);
  }
  EXPECT_EQ(manager->GetEarnedCube(), 0);
  // The counter-check: the cube could be collected all along, so the flyers did not fail for some
  // other reason.
  DriveTo(cubeAt.z + 5, cubeAt.x);
  EXPECT_FALSE(cube->activeSelf()) << "the car collects it";
  EXPECT_EQ(manager->GetEarnedCube(), 1);
}

TEST_F(StageTest, TestModeIgnoresTheSavedCubes) {
  gm->GetLevelSave("1")->earnedBlueCube = {true, true, true};
  LoadStage(/*testMode=*/true);
  EXPECT_TRUE(Cube(0)->activeSelf());
}

}  // namespace

// ---- scene loading -------------------------------------------------------------

class SceneLoaderTest : public StageTest {
 protected:
  // The screen starts hidden, so the tests can see the loader show it. The loader sits on a
  // separate object and stays active while the screen is off.
  SceneLoader* MakeLoader() {
    GameObject* screen = GameObject::Create("LoadingScreen");
    screen->SetActive(false);
    auto* loader = GameObject::Create("SceneLoader")->AddComponent<SceneLoader>();
    loader->loadingScreen = screen;
    return loader;
  }
};

TEST_F(SceneLoaderTest, LoadsBehindTheLoadingScreenUntilTheSceneChanges) {
  SceneLoader* loader = MakeLoader();
  // A Ref turns false once its object is destroyed, so it can still be tested after the scene
  // change, when a raw pointer would dangle.
  Ref<GameObject> screen = loader->loadingScreen;
  int tweensDone = 0;
  // Would run for 10 seconds if left alone. Its completion handler must stay silent, because
  // dropping a tween is not the same as finishing it.
  Tweens::To([] { return 0.f; }, [](float) {}, 1, 10).OnComplete([&] { ++tweensDone; });

  loader->LoadLevelScene("TestStage");
  EXPECT_EQ(Tweens::Manager().ActiveCount(), 0) << "running tweens are dropped first";
  EXPECT_TRUE(screen->activeSelf());
  // The file is read on a worker thread: give it real time.
  for (int i = 0; i < 5000 && world.activeScene()->name() != "TestStage"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Step(1.0 / 60);
  }
  EXPECT_EQ(world.activeScene()->name(), "TestStage");
  EXPECT_FALSE(screen) << "the loading screen went with the scene that showed it";
  EXPECT_TRUE(LevelManager::instanceExists);
  EXPECT_EQ(tweensDone, 0);
}

TEST_F(SceneLoaderTest, AFailedLoadTakesTheLoadingScreenDownAgain) {
  SceneLoader* loader = MakeLoader();
  const std::string before = world.activeScene()->name();
  // Keeps the expected load error out of the test output. The previous sink is returned here and
  // put back after the loop.
  auto sink = Log::SetSink([](Log::Level, const std::string&) {});
  loader->LoadLevelScene("NoSuchStage");
  // The screen went up when loading began, so its disappearance marks the end of the failed load.
  // The old scene stays, which keeps `loader` valid.
  for (int i = 0; i < 5000 && loader->loadingScreen->activeSelf(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Step(1.0 / 60);
  }
  Log::SetSink(sink);
  EXPECT_EQ(world.activeScene()->name(), before);
  EXPECT_FALSE(loader->loadingScreen->activeSelf());
}
