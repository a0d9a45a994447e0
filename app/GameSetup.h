#pragma once
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "engine/app/Runner.h"
#include "game/race/RaceServices.h"
#include "game/services/ServiceNotices.h"
#include "game/ui/menu/MenuServices.h"
#include "game/ui/stage/StageUILink.h"

namespace vexo {

// What the modules use from the modules above them, installed at start-up.
struct GameServices {
  RaceServices::Set race;            // the car and the course
  ServiceNotices* notices = nullptr;  // the backend client and the advert triggers
  StageUILink::Services stageScreens;
  MenuServices menus;
};

// The real ones: the dialog system, the localization tables, the pause
// screen's OnPause, the sound service, the advert manager, the saved volume,
// the scene loader and the backend client.
GameServices RealGameServices();
// The name of each service `services` lacks.
std::vector<std::string> MissingServices(const GameServices& services);

// Registers every module's types and systems with the runner and installs
// `services`. Returns an exit code when the run is already over (e.g.
// --validate-assets, --list-stages, or 1 naming each missing service), else -1.
int SetUpGame(Runner& runner, const GameServices& services, const GameOptions& options = {});
inline int SetUpGame(Runner& runner) { return SetUpGame(runner, RealGameServices()); }
// Before anything else: takes this process's lock on the save folder, so that
// a second game on the same save stops at once ("another Vexo is using this
// save") without touching it. Returns 1 when that or the folder fails, else -1.
int LockTheSave(const AppConfig& config, const GameOptions& options);
// After the run: waits for the last saves to reach the disk and closes the
// store. A run in which a save failed ends with exit code 1 instead of 0.
int FinishGame(int exitCode);

}  // namespace vexo
