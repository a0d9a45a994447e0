#include "game/stage/LevelManager.h"

#include <algorithm>
#include <optional>

#include "engine/app/Runner.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/data/GameManager.h"
#include "game/race/RaceServices.h"
#include "game/race/RaceSummary.h"
#include "game/stage/RunGhost.h"
#include "game/stage/RunRecorder.h"
#include "game/stage/SavePointManager.h"
#include "game/wallet/Spanner.h"
#include "game/stage/Timer.h"

namespace vexo {

Event<const std::string&, int> LevelManager::OnSubmitScore;

std::string LevelManager::GetLeaderBoardName(int levelNumbering) {
  // Has to match the form the leaderboard service parses. Level 3 gives "Stage3Leaderboard"; the
  // -1 that FinishRace passes without a level item gives a name the service refuses.
  return "Stage" + std::to_string(levelNumbering) + "Leaderboard";
}

void LevelManager::Reflect(FieldTable<LevelManager>& t) {
  t.Field("testMode", &LevelManager::testMode)
      .Field("m_Camera", &LevelManager::m_Camera)
      .Field("saveManager", &LevelManager::saveManager)
      .Field("bgmPlayer", &LevelManager::bgmPlayer)
      .Field("winGameScreen", &LevelManager::winGameScreen)
      .Field("timer", &LevelManager::timer)
      .Field("mobileInput", &LevelManager::mobileInput)
      .Field("gameOverScreen", &LevelManager::gameOverScreen)
      .Field("m_Currency", &LevelManager::m_Currency);
}

namespace {
// The first T in the scene of `self`, inactive objects included.
template <typename T>
void FindInSceneIfUnset(Ref<T>& field, const Component& self) {
  // A reference already set in the scene wins. Otherwise the roots are searched in order and the
  // first match is taken; with no match the field stays empty.
  if (field || !self.gameObject()->scene()) return;
  for (GameObject* root : self.gameObject()->scene()->GetRootGameObjects()) {
    if (T* found = root->GetComponentInChildren<T>(true)) {
      field = found;
      return;
    }
  }
}
}  // namespace

void LevelManager::Awake() {
  Singleton<LevelManager>::Awake();
  // A manager that is not the singleton instance stops here, so it neither registers as race host
  // nor searches the scene.
  if (!isInstance()) return;
  RaceHost::Register(this, this);
  // The stage's front end comes as one prefab whose parts a scene cannot point
  // at; fields the scene left empty take the scene's one component of that role.
  FindInSceneIfUnset(bgmPlayer, *this);
  FindInSceneIfUnset(winGameScreen, *this);
  FindInSceneIfUnset(timer, *this);
  FindInSceneIfUnset(mobileInput, *this);
  FindInSceneIfUnset(gameOverScreen, *this);
  FindInSceneIfUnset(m_Currency, *this);
}

void LevelManager::OnDestroy() {
  RunRecorder::Instance().EndStage();
  RaceHost::Unregister(this);
  Singleton<LevelManager>::OnDestroy();
}

void LevelManager::FirstFrame() {
  mGameManager = GameManager::instance.get();
  if (!mGameManager) return;
  GameManager& gm = *mGameManager;

  if (!testMode && saveManager) {
    if (const StageSaveState* save = gm.GetLevelSaveForCurrentScene()) saveManager->InitalizeBlueCube(*save);
  }
  // A replay drives the car its recording was driven with (never saved as the choice).
  if (const RunRecording* replay = RunRecorder::Instance().ReplayRun()) GameManager::carForThisRun = replay->car;
  if (!PlaceSelectedCar(gm)) return;

  if (timer) {
    if (const LevelList::Item item = gm.GetCurrentSceneLevelItem()) timer->SetTimeLimits(item->timeLimits);
  }
  if (Timer* clock = RunningClock()) clock->ResetTiemer();
}

Timer* LevelManager::RunningClock() const { return timer && timer->isActiveAndEnabled() ? timer.get() : nullptr; }

bool LevelManager::PlaceSelectedCar(GameManager& gm) {
  const NiboCarList::Car carData = gm.GetCarToDrive();
  if (!carData) {
    // A run asked for with a car that does not exist must not look like one
    // that drove it: no car, no race, and the reason in the log.
    if (!GameManager::carForThisRun.empty()) Log::Error("--car: the catalogue has no car '" + GameManager::carForThisRun + "'");
    return false;
  }
  RaceSummary::Current().RecordCar(carData->id);
  const auto prefab = carData->mCar.Get();
  if (!prefab) return false;
  GameObject* carObject = Instantiate(*prefab);
  RaceCar* car = carObject->GetComponentInChildren<RaceCar>(true);
  if (!car) {
    Log::Error("car template '" + prefab->path() + "' has no RaceCar component");
    return false;
  }
  m_Car = car;
  car->initalize();

  if (saveManager) saveManager->InitalizeCar(*car);
  if (m_Camera) m_Camera->SetFollowCar(*car);
  // A virtual call, so a derived stage (the tutorial) gets its own version.
  explodeConn_ = car->OnExplode.Connect(this, [this] { ExplodeCar(); });
  engineAudio = carObject->GetComponentInChildren<RaceEngineAudio>(true);
  LazyLoad(*carData);
  if (World* world = World::Current(); world && world->activeScene()) {
    RunRecorder& recorder = RunRecorder::Instance();
    auto raceClock = [this] { return timer ? timer->currentTime : 0.0f; };
    recorder.BeginStage(world->activeScene()->name(), carData->id, prefab->path(), car->FollowTarget(), raceClock);
    // The personal best drives beside the player, in the car it was driven with.
    if (const RunRecording* best = recorder.Replaying() ? nullptr : recorder.Best(world->activeScene()->name())) {
      const NiboCarList::Car bestCar = gm.GetCarDataSet(best->car);
      if (const auto model = bestCar ? bestCar->mCarMainMenu.Get() : nullptr) RunGhost::Spawn(*model, *best, raceClock);
    }
  }
  return true;
}

void LevelManager::LazyLoad(const NiboCarDataSet& carData) {
  if (mobileInput && m_Car) mobileInput->LazyLoad(*m_Car, carData);
}

void LevelManager::SetGameState(GameState newGameState) {
  // Written even when the state does not change, so asking for the current state again makes both
  // fields equal and loses the earlier one.
  oldGameState = gameState;
  if (newGameState == gameState) return;
  if ((newGameState == GameState::Intro || newGameState == GameState::Play) && gameState == GameState::Pause) {
    Time::SetTimeScale(1);
    SetPauseEngineAudio(false);
  }
  if (newGameState == GameState::Pause) {
    Time::SetTimeScale(0);
    SetPauseEngineAudio(true);
  }
  // Runs while gameState still holds the previous state. The early return above keeps a second Win
  // from paying and saving again.
  if (newGameState == GameState::Win) FinishRace();
  gameState = newGameState;
}

void LevelManager::SetPauseEngineAudio(bool pause) {
  if (!engineAudio) return;
  if (pause) {
    engineAudio->PauseAudio();
  } else {
    engineAudio->UnPauseAudio();
  }
}

void LevelManager::StartRace() {
  SetGameState(GameState::Play);
  if (Timer* clock = RunningClock()) clock->PlayTimer();
  Spanner::useSpanner();
  if (m_Currency) m_Currency->SlideUp();
  if (bgmPlayer) {
    bgmPlayer->FadeInBgm(!restart);
  }
  restart = true;
  RunRecorder::Instance().RaceStarted();
}

void LevelManager::FinishRace() {
  if (bgmPlayer) bgmPlayer->FadeOutBgm();
  if (Timer* clock = RunningClock()) clock->StopTimer();
  RunRecorder::Instance().Finished(timer ? timer->currentTime : 0.0f);
  if (timer) timer->CanvasEnabled(false);
  if (mobileInput) mobileInput->FinishRace();

  const LevelList::Item item = mGameManager ? mGameManager->GetCurrentSceneLevelItem() : nullptr;
  const int score = timer ? timer->getCurrentTimeScore() : 0;
  const int crown = timer ? std::clamp(timer->GetCrown(), 0, VexoData::crownLength - 1) : 0;
  const int crownReward = item ? item->clearReward[size_t(crown)] : 0;
  const int cubes = saveManager ? saveManager->GetEarnedCube() : 0;
  const int cubeReward = cubes >= 1 ? cubes * VexoData::cubeReward : 0;

  // Credited and saved now; the win screen counts the shown number up later.
  Gem::onEarnGem(crownReward + cubeReward, false);
  if (mGameManager && saveManager) mGameManager->SaveLeveForCurrentScene(score, saveManager->GetBlueCubeState(), crown);
  OnSubmitScore(GetLeaderBoardName(item ? item->levelNumbering : -1), score);

  std::string record = timer ? timer->getCurrentTimeString() : Timer::GetTimeString(0);
  // Against the personal best it raced (green when faster, red when slower).
  if (const std::optional<float> delta = RunRecorder::Instance().LapDelta()) record += "  " + DisplayLapTime::DeltaText(*delta);
  if (winGameScreen) winGameScreen->DisplayScreen(record, crown, crownReward, cubeReward);
  if (m_Currency) m_Currency->SlideDown();

  RaceSummary::Current().RecordFinish({timer ? timer->currentTime : 0.0f, crown, crownReward + cubeReward}, explosions);
}

void LevelManager::Pause() {
  // A pause outside a race (on the finished stage while the next scene
  // loads) would carry time scale 0 into that scene.
  if (gameState != GameState::Intro && gameState != GameState::Play) return;
  if (bgmPlayer) bgmPlayer->PauseBgm();
  if (mobileInput) mobileInput->CanvasEnabled(false);
  if (timer) timer->CanvasEnabled(false);
  // This stores the interrupted state in oldGameState, which UnPause reads to choose between Intro
  // and Play.
  SetGameState(GameState::Pause);
  RaceSummary::Current().RecordPause();
}

void LevelManager::UnPause(bool openInputUI) {
  // Only a paused race resumes: a second resume after pausing in Intro would
  // find oldGameState = Pause and put the state in Play without a race start.
  if (gameState != GameState::Pause) return;
  // ExitLevel passes false, which keeps the timer and touch controls hidden while the stage is
  // being left.
  if (openInputUI) {
    if (timer) timer->CanvasEnabled(true);
    if (mobileInput) mobileInput->CanvasEnabled(true);
  }
  if (oldGameState == GameState::Intro) {
    // The music is left alone here because StartRace fades it in when the race begins.
    SetGameState(GameState::Intro);
  } else {
    if (bgmPlayer) bgmPlayer->PlayBgm();
    SetGameState(GameState::Play);
  }
}

void LevelManager::SetTimeScale(float scale) { Time::SetTimeScale(scale); }

void LevelManager::ExitLevel() {
  if (bgmPlayer) bgmPlayer->StopBgm();
  // Leaving a finished stage must not reopen the race (the car could still
  // blow up while the next scene loads): the state stays Win.
  if (gameState == GameState::Pause) {
    // On this path the time scale returns to 1 through SetGameState, when it leaves Pause.
    UnPause(false);
  } else {
    SetTimeScale(1);
  }
}

void LevelManager::ExplodeCar() {
  SetGameState(GameState::GameOver);
  ++explosions;
  RaceSummary::Current().RecordExplosions(explosions);
  fell_ = m_Car && m_Car->LastExplosionWasFall();
  if (fell_) RaceSummary::Current().RecordFall();
  if (mobileInput) mobileInput->Explosived();
  if (bgmPlayer) bgmPlayer->PauseBgm();
  if (timer) {
    timer->StopTimer();
    timer->CanvasEnabled(false);
  }
  StartRoutine(DisplayGameOverScreen());
}

Routine LevelManager::DisplayGameOverScreen() {
  co_await WaitForSeconds(1.5f);
  if (!gameOverScreen) co_return;
  gameOverScreen->gameObject()->SetActive(true);
  if (!gameOverScreen) co_return;
  // The retry returns the car to the last checkpoint passed, or to the start.
  gameOverScreen->ShowCause(fell_, saveManager && saveManager->saveIndex > 0);
  gameOverScreen->DisplayScreen();
}

void LevelManager::RestartGame() {
  RunRecorder::Instance().RetriedAtCheckpoint();
  StartRoutine(LazyRestart());
}

bool LevelManager::CanRestartFromStart() const {
  return m_Car && (gameState == GameState::Intro || gameState == GameState::Play || gameState == GameState::Pause);
}

bool LevelManager::RestartFromStart() {
  RunRecorder& recorder = RunRecorder::Instance();
  // A replay restarts where its recording did; the ask was checked then.
  if (recorder.Replaying()) {
    RestartFromStartNow();
    return true;
  }
  if (!CanRestartFromStart()) return false;
  // The next race start spends a spanner, as a retry from the pause or win
  // screen does: with none left the restart is refused, as the retry is.
  if (mGameManager) {
    const LevelList::Item item = mGameManager->GetCurrentSceneLevelItem();
    if (!(item && item->tutorial) && mGameManager->GetSpannerAmount() <= 0) {
      RaceServices::Dialogs().Notice(RaceServices::Texts().GetDynamicText("notEnoughSpanner"));
      return false;
    }
  }
  // The ask and the car back at the start, in the run report's timing.
  Runner::Mark("restartAsked");
  if (recorder.SteppingFrames()) {
    Ref<LevelManager> self(this);
    recorder.QueueRestart([self] {
      if (self) self->RestartFromStartNow();
    });
  } else {
    RestartFromStartNow();
  }
  return true;
}

bool LevelManager::GhostShown() const { return RunGhost::Enabled(); }

void LevelManager::ShowGhost(bool shown) { RunGhost::SetEnabled(shown); }

void LevelManager::RestartFromStartNow() {
  if (!CanRestartFromStart()) return;
  RunRecorder::Instance().RestartedFromStart();
  if (gameState == GameState::Pause) {
    Time::SetTimeScale(1);
    SetPauseEngineAudio(false);
  }
  if (bgmPlayer) bgmPlayer->StopBgm();
  if (saveManager) saveManager->RestartFromStart();
  if (Timer* clock = RunningClock()) {
    clock->StopTimer();
    clock->ResetTiemer();
  }
  if (timer) timer->CanvasEnabled(true);
  if (m_Car) {
    m_Car->restore();
    m_Car->TransportToRestorePosition();
    if (saveManager && saveManager->startingPoint) {
      m_Car->PlaceController(saveManager->startingPoint->position(), saveManager->startingPoint->rotation());
    }
  }
  if (m_Camera) {
    m_Camera->FocusFollow();
    m_Camera->SetFollowObject(true);
  }
  if (mobileInput) {
    // As after an explosion and a retry: waiting for the start, skills ready.
    mobileInput->Explosived();
    mobileInput->Respawned();
    mobileInput->CanvasEnabled(true);
  }
  if (m_Currency) m_Currency->RePosition();
  oldGameState = GameState::Intro;
  gameState = GameState::Intro;
  Runner::Mark("restartDone");
}

Routine LevelManager::LazyRestart() {
  co_await PutCarBack();
  if (timer) timer->CanvasEnabled(true);
  if (m_Currency) m_Currency->RePosition();
  RaceSummary::Current().RecordRestart();
  // Comes last, so the stage is not in Intro before the car is back in place and active.
  SetGameState(GameState::Intro);
}

// The order matters: the car is restored and the camera detached, two fixed updates pass, the car
// is moved, and one more passes before it is activated. Each use of m_Car after a wait tests it
// again, because it may have been destroyed meanwhile.
Routine LevelManager::PutCarBack() {
  if (m_Car) m_Car->restore();
  if (m_Camera) m_Camera->SetFollowObject(false);
  if (saveManager) saveManager->RespawnEnmies();
  co_await WaitForFixedUpdate();
  co_await WaitForFixedUpdate();
  if (m_Car) m_Car->TransportToRestorePosition();
  co_await WaitForFixedUpdate();
  if (m_Car) m_Car->gameObject()->SetActive(true);
  if (m_Camera) {
    // The camera is focused on the car's new place before following resumes, so it does not have
    // to travel there from the crash.
    m_Camera->FocusFollow();
    m_Camera->SetFollowObject(true);
  }
  if (mobileInput) mobileInput->Respawned();
}

}  // namespace vexo
