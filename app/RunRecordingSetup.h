#pragma once
// Every race is recorded (personal bests kept in the save folder's runs/),
// and --replay FILE drives its stage with a recording instead of a player.
#include <string>

#include "engine/app/Runner.h"

namespace vexo {

// Returns an exit code when the run cannot go on (an unreadable or foreign
// recording, already reported), else -1.
int UseRunRecorder(Runner& runner, const std::string& replayFile);
// The exit code of a finished run: 1 when a replay did not end as recorded.
int ReplayExitCode(int exitCode);

}  // namespace vexo
