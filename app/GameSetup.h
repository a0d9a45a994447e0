#pragma once
#include "engine/app/Runner.h"

namespace vexo {

// Registers every module's types and systems with the runner. Returns an exit
// code when the run is already over (e.g. --validate-assets), else -1.
int SetUpGame(Runner& runner);
// After the run: waits for the last saves to reach the disk and closes the
// store. A run in which a save failed ends with exit code 1 instead of 0.
int FinishGame(int exitCode);

}  // namespace vexo
