#include "game/stage/TutorialManager.h"

#include "engine/assets/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "game/data/GameManager.h"
#include "game/race/RaceSummary.h"
#include "game/core/SceneLoader.h"
#include "game/stage/Timer.h"

namespace vexo {

void TutorialManager::Reflect(FieldTable<TutorialManager>& t) {
  t.Base<LevelManager>()
      .Field("tutorialMenu", &TutorialManager::tutorialMenu)
      .Field("surfaceTip", &TutorialManager::surfaceTip)
      .Field("buttonUI", &TutorialManager::buttonUI)
      .Field("menuSceneName", &TutorialManager::menuSceneName)
      .Field("exitDelay", &TutorialManager::exitDelay);
}

void TutorialManager::FirstFrame() {
  mGameManager = GameManager::instance.get();
  if (!mGameManager) return;
  // The stage's front end carries a race clock and the wallet; the practice
  // has neither (its runs cost nothing and pay nothing).
  if (timer) timer->CanvasEnabled(false);
  if (m_Currency) {
    if (auto* canvas = m_Currency->GetComponent<Canvas>()) canvas->SetEnabled(false);
  }
  if (!PlaceSelectedCar(*mGameManager)) return;

  if (GameManager::UseDefaultSetting()) {
    oldGameState = GameState::Intro;
    gameState = GameState::Tutorial;
    displayTutorial = true;
    ShowStageUI(false);
    GameManager::SetUseDefaultSetting(false);
    Invoke([this] { ShowTutorial(); }, 1.0f);
  }
  if (surfaceTip && m_Car) {
    surfaceTip->SetCar(*m_Car);
    surfaceTip->DisplayDescription();
  }
}

void TutorialManager::StartRace() {
  SetGameState(GameState::Play);
  if (startedAt_ < 0) startedAt_ = Time::time();
}

void TutorialManager::FinishRace() {
  if (mobileInput) mobileInput->FinishRace();
  ShowSurfaceTip(false);
  RaceSummary::Current().RecordFinish({startedAt_ < 0 ? 0.0f : Time::time() - startedAt_, 0, 0}, explosions);
  Invoke(
      [this] {
        if (SceneLoader::instanceExists) {
          SceneLoader::instance->LoadLevelScene(menuSceneName);
        } else {
          SceneManager::LoadSceneAsync(menuSceneName);
        }
      },
      exitDelay);
}

void TutorialManager::Pause() {
  if (displayTutorial) return;
  // As on any stage, a pause outside a race would carry time scale 0 on.
  if (gameState != GameState::Intro && gameState != GameState::Play) return;
  ShowStageUI(false);
  SetGameState(GameState::Pause);
  RaceSummary::Current().RecordPause();
}

void TutorialManager::UnPause(bool openInputUI) {
  // Only a paused run resumes (a second resume would find Pause as the state
  // before and start driving without a touch).
  if (gameState != GameState::Pause) return;
  if (openInputUI && mobileInput) mobileInput->CanvasEnabled(true);
  ShowSurfaceTip(true);
  if (buttonUI) buttonUI->SetActive(true);
  SetGameState(oldGameState == GameState::Intro ? GameState::Intro : GameState::Play);
}

void TutorialManager::ExplodeCar() {
  SetGameState(GameState::GameOver);
  ++explosions;
  RaceSummary::Current().RecordExplosions(explosions);
  fell_ = m_Car && m_Car->LastExplosionWasFall();
  if (fell_) RaceSummary::Current().RecordFall();
  if (mobileInput) mobileInput->Explosived();
  ShowSurfaceTip(false);
  Invoke([this] { RestartGame(); }, 1.0f);
}

Routine TutorialManager::LazyRestart() {
  co_await PutCarBack();
  ShowSurfaceTip(true);
  RaceSummary::Current().RecordRestart();
  SetGameState(GameState::Intro);
}

void TutorialManager::ExitLevel() {
  CancelInvoke();
  UnPause(false);
}

void TutorialManager::ShowTutorial() {
  displayTutorial = true;
  // Closing returns to the state the pages interrupted: opened by a stage
  // button after a pause or a restart, the state before the last change
  // would be Pause or GameOver, where nothing drives the car any more.
  if (gameState == GameState::Intro || gameState == GameState::Play) oldGameState = gameState;
  gameState = GameState::Tutorial;
  if (tutorialMenu) tutorialMenu->CanvasEnabled(true);
  ShowStageUI(false);
}

void TutorialManager::CloseTutorial() {
  gameState = oldGameState;
  UnPause(true);
  displayTutorial = false;
  ShowStageUI(true);
}

void TutorialManager::ShowStageUI(bool shown) {
  if (mobileInput) mobileInput->CanvasEnabled(shown);
  ShowSurfaceTip(shown);
  if (buttonUI) buttonUI->SetActive(shown);
}

void TutorialManager::ShowSurfaceTip(bool shown) {
  if (surfaceTip) surfaceTip->EnabledText(shown);
}

}  // namespace vexo
