#pragma once
// What the stage screens ask of the stage they sit in: the race host's
// operations, the scene loader, the stage's catalogue entry, the wallet events
// and the services installed by the game at start-up (adverts, master volume).
// Every call does nothing when its side is missing (a screen shown on its own).
#include <functional>
#include <string>

#include "engine/core/Event.h"

namespace vexo::StageUILink {

bool HasLevelManager();
// The race host's (the level manager's) operations.
void ExitLevel();
void UnPause(bool openInputUI);
void SetTimeScale(float scale);
// Pauses the race (the level manager pauses only from Intro or Play); true when it did.
bool PauseRace();
// Starts the level manager's restart routine (the car back at the last checkpoint).
void RestartGame();

// The scene name of the stage being played; empty outside a catalogued stage.
std::string CurrentStageScene();
// Loads `sceneName` behind the loading screen (the scene loader when one exists).
void LoadLevelScene(const std::string& sceneName);

// The saved spanner count (0 without a game manager).
int SavedSpanners();
bool HasGameManager();
void EarnSpanners(int amount);

// Services above the screens, installed at start-up; an empty one is missing.
struct Services {
  // The advert manager: present, show the spanner advert (failure callback).
  std::function<bool()> hasAdverts;
  std::function<void(std::function<void()> onFailed)> showSpannerAd;
  // The master volume in decibels, and setting it (applied and saved).
  std::function<float()> masterVolume;
  std::function<void(float decibels)> setMasterVolume;
};
Services& services();

// Raised by the advert service (failed to show, closed, reward earned).
Event<>& onAdFailedToShow();
Event<>& onAdClosed();
Event<>& onAdEarnedReward();

}  // namespace vexo::StageUILink
