#pragma once
#include "engine/app/Runner.h"
#include "game/race/RaceServices.h"

namespace vexo {

// The real services of the car and the course: the dialog system, the
// localization tables, the pause screen's OnPause and the sound service.
RaceServices::Set GameRaceServices();

// Registers every module's types and systems with the runner and installs
// `services`. Returns an exit code when the run is already over (e.g.
// --validate-assets, or 1 naming each missing service), else -1.
int SetUpGame(Runner& runner, const RaceServices::Set& services);
inline int SetUpGame(Runner& runner) { return SetUpGame(runner, GameRaceServices()); }
// After the run: waits for the last saves to reach the disk and closes the
// store. A run in which a save failed ends with exit code 1 instead of 0.
int FinishGame(int exitCode);

}  // namespace vexo
