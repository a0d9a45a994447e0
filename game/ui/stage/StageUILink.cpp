/*
 * Forwards the stage screens' requests to the race host, the game manager, the scene loader and
 * the installed services, so the screens need none of them directly. The host is looked up on
 * every call, and without one commands do nothing and queries return false. Services must be
 * installed before adverts() or volume() is used.
 */
#include "game/ui/stage/StageUILink.h"

#include "game/core/RequiredService.h"
#include "game/core/SceneLoader.h"
#include "game/data/GameManager.h"
#include "game/race/RaceHost.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/LocalizationManager.h"
#include "game/wallet/Spanner.h"

namespace vexo::StageUILink {

bool HasLevelManager() { return RaceHost::Current() != nullptr; }

void ExitLevel() {
  if (RaceHost* host = RaceHost::Current()) host->ExitLevel();
}

void UnPause(bool openInputUI) {
  if (RaceHost* host = RaceHost::Current()) host->UnPause(openInputUI);
}

void SetTimeScale(float scale) {
  if (RaceHost* host = RaceHost::Current()) host->SetTimeScale(scale);
}

bool PauseRace() {
  RaceHost* host = RaceHost::Current();
  if (!host) return false;
  host->PauseRace();
  // The host may decline to pause, so the answer comes from the state it ends up in.
  return host->CurrentGameState() == GameState::Pause;
}

void RestartGame() {
  if (RaceHost* host = RaceHost::Current()) host->RestartGame();
}

bool RestartFromStart() {
  RaceHost* host = RaceHost::Current();
  return host && host->RestartFromStart();
}

bool GhostShown() {
  RaceHost* host = RaceHost::Current();
  return host && host->GhostShown();
}

void ShowGhost(bool shown) {
  if (RaceHost* host = RaceHost::Current()) host->ShowGhost(shown);
}

std::string CurrentStageScene() {
  if (!GameManager::instanceExists) return {};
  const LevelList::Item item = GameManager::instance->GetCurrentSceneLevelItem();
  return item ? item->sceneName : std::string();
}

void LoadLevelScene(const std::string& sceneName) {
  // An empty name, as CurrentStageScene gives outside a catalogued stage, is ignored.
  if (!sceneName.empty()) SceneLoader::LoadLevelSceneOrDirectly(sceneName);
}

bool CanRetry() {
  if (!GameManager::instanceExists) return false;
  const LevelList::Item item = GameManager::instance->GetCurrentSceneLevelItem();
  // An ordinary stage gives false with 0 spanners and true with 1; a tutorial gives true with
  // either. Nothing is spent by asking.
  return item && (item->tutorial || GameManager::instance->GetSpannerAmount() > 0);
}

bool RetryStage() {
  if (!GameManager::instanceExists) return false;
  const LevelList::Item item = GameManager::instance->GetCurrentSceneLevelItem();
  if (!item) return false;
  // Manager and stage entry are already known to exist here, so a refusal can only mean too few
  // spanners and the notice fits; the earlier exits are silent.
  if (!CanRetry()) {
    DialogSystem::Notice(LocalizationManager::GetDynamicText("notEnoughSpanner"));
    return false;
  }
  LoadLevelScene(item->sceneName);
  return true;
}

bool HasGameManager() { return GameManager::instanceExists; }

int SavedSpanners() { return GameManager::instanceExists ? GameManager::instance->GetSpannerAmount() : 0; }

// Only raises the wallet event; no count is changed in this function.
void EarnSpanners(int amount) { Spanner::onEarnSpanner(amount); }

namespace {
// Built on first use, so it is ready however early Install is called.
Services& installed() {
  static Services s;
  return s;
}
}  // namespace

// Checks the set passed in, not the installed one, so it can be tested before Install; an empty
// result means complete.
std::vector<std::string> Missing(const Services& services) {
  std::vector<std::string> names;
  if (!services.adverts) names.emplace_back("adverts");
  if (!services.volume) names.emplace_back("volume");
  return names;
}

// Replaces both pointers together: a set with only adverts filled in also clears the volume
// service.
void Install(const Services& services) { installed() = services; }
const Services& Installed() { return installed(); }
Adverts& adverts() { return RequiredService(installed().adverts, "adverts"); }
Volume& volume() { return RequiredService(installed().volume, "volume"); }

// Each of these three functions returns the same event on every call, so those who raise it and
// those who connect to it share one object.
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
