#pragma once
// What the stage screens ask of the stage they sit in: the race host's
// operations, the scene loader, the stage's catalogue entry, the wallet events
// and the services installed by the game at start-up (adverts, master volume).
// The stage's calls do nothing outside a stage (a screen shown on its own).
#include <functional>
#include <string>
#include <vector>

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
// The stage from its start line without a reload; false when refused (no
// spanner left: the notice says so) or outside a stage.
bool RestartFromStart();
// The personal best's ghost, shown or not (kept in the save); false outside a stage.
bool GhostShown();
void ShowGhost(bool shown);

// The scene name of the stage being played; empty outside a catalogued stage.
std::string CurrentStageScene();
// Loads `sceneName` behind the loading screen (the scene loader when one exists).
void LoadLevelScene(const std::string& sceneName);
// Plays the current stage again from the pause or win screen. A retry is a
// new race start, so like a start from the stage select it needs a spanner:
// with none left it shows the "not enough spanner" notice and stays (false).
// The practice course costs nothing and always reloads.
bool RetryStage();
// Whether RetryStage would reload now.
bool CanRetry();

// The saved spanner count (0 without a game manager).
int SavedSpanners();
bool HasGameManager();
void EarnSpanners(int amount);

// Services above the screens. The game's set-up installs the real ones and
// refuses to start while one is missing; a test installs its own. Using one
// that nobody installed throws a std::logic_error naming it.
class Adverts {
 public:
  virtual ~Adverts() = default;
  // An advert manager is running.
  virtual bool HasAdverts() const = 0;
  // Shows the spanner advert; `onFailed` runs when none can be shown. Its
  // reward and its closing raise onAdEarnedReward and onAdClosed.
  virtual void ShowSpannerAd(std::function<void()> onFailed) = 0;
};

class Volume {
 public:
  virtual ~Volume() = default;
  // The master volume in decibels.
  virtual float MasterVolume() const = 0;
  // Applied to the mixer at once and saved.
  virtual void SetMasterVolume(float decibels) = 0;
};

// Borrowed: each service must outlive its installation.
struct Services {
  Adverts* adverts = nullptr;
  Volume* volume = nullptr;
};
// The names of the services `services` lacks ("adverts", "volume").
std::vector<std::string> Missing(const Services& services);
// Replaces the installed set.
void Install(const Services& services);
const Services& Installed();
Adverts& adverts();
Volume& volume();

// Raised by the advert service (failed to show, closed, reward earned).
Event<>& onAdFailedToShow();
Event<>& onAdClosed();
Event<>& onAdEarnedReward();

}  // namespace vexo::StageUILink
