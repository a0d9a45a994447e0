#pragma once
#include "engine/app/Runner.h"

namespace vexo {

// Registers every module's types and systems with the runner. Returns an exit
// code when the run is already over (e.g. --validate-assets), else -1.
int SetUpGame(Runner& runner);

}  // namespace vexo
