#include "game/ui/stage/StageUILink.h"

#include "engine/assets/SceneManager.h"
#include "game/data/GameManager.h"
#include "game/stage/LevelManager.h"
#include "game/stage/SceneLoader.h"
#include "game/stage/Spanner.h"

namespace vexo::StageUILink {

bool HasLevelManager() { return LevelManager::instanceExists; }

void ExitLevel() {
  if (LevelManager::instanceExists) LevelManager::instance->ExitLevel();
}

void UnPause(bool openInputUI) {
  if (LevelManager::instanceExists) LevelManager::instance->UnPause(openInputUI);
}

void SetTimeScale(float scale) {
  if (LevelManager::instanceExists) LevelManager::instance->SetTimeScale(scale);
}

bool PauseRace() {
  if (!LevelManager::instanceExists) return false;
  LevelManager::instance->Pause();
  return LevelManager::instance->gameState == GameState::Pause;
}

void RestartGame() {
  if (LevelManager::instanceExists) LevelManager::instance->RestartGame();
}

std::string CurrentStageScene() {
  if (!GameManager::instanceExists) return {};
  const LevelList::Item item = GameManager::instance->GetCurrentSceneLevelItem();
  return item ? item->sceneName : std::string();
}

void LoadLevelScene(const std::string& sceneName) {
  if (sceneName.empty()) return;
  if (SceneLoader::instanceExists) {
    SceneLoader::instance->LoadLevelScene(sceneName);
  } else {
    SceneManager::LoadSceneAsync(sceneName);
  }
}

bool HasGameManager() { return GameManager::instanceExists; }

int SavedSpanners() { return GameManager::instanceExists ? GameManager::instance->GetSpannerAmount() : 0; }

void EarnSpanners(int amount) { Spanner::onEarnSpanner(amount); }

Services& services() {
  static Services s;
  return s;
}

Event<>& onAdFailedToShow() {
  static Event<> e;
  return e;
}

Event<>& onAdClosed() {
  static Event<> e;
  return e;
}

Event<>& onAdEarnedReward() {
  static Event<> e;
  return e;
}

}  // namespace vexo::StageUILink
