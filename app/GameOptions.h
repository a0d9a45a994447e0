#pragma once
// The game's own command-line options, beside the runner's (see README,
// "Command line").
#include <string>

#include "engine/app/CommandLine.h"

namespace vexo {

struct GameOptions {
  bool autopilot = false;         // drive the car along the stage's racing line
  std::string backend = "local";  // the leaderboard service: local, or an http(s) URL
  bool listStages = false;        // print the stage catalogue's scene names and end
  std::string car;                // the catalogue car to drive on this run (not saved); empty: the saved choice
  std::string replay;             // drive a run recording's stage with it
};

// What is wrong with `url` as the leaderboard service's address (http or
// https, a host, a port of 1 to 65535 if any), or "" when nothing is.
std::string BackendUrlProblem(const std::string& url);

// The game's command line: the runner's options and the game's, which fill
// `options` (it must outlive the parse).
CommandLine GameCommandLine(GameOptions& options);

}  // namespace vexo
