#pragma once
// What the command line asked for (see README, "Command line").
#include <cstdint>
#include <optional>
#include <string>

namespace vexo {

struct AppConfig {
  bool headless = false;
  std::string scene = "Title";
  std::optional<std::int64_t> frames;
  std::optional<double> seconds;
  bool autopilot = false;
  std::string inputFile;
  std::string recordFile;
  std::string saveDir;
  std::string lang;
  std::string backend = "local";
  std::string screenshot;
  std::string minimap;  // a picture of the scene from above (the game frames it); implies the screenshot
  std::string report;  // "" or "json"
  // Window runs for scripts: 1/60 s of game time per frame, however long it
  // took, and the run's state rewritten to `stateFile` after every frame.
  bool fixedStep = false;
  std::string stateFile;
  bool validateAssets = false;
  bool listStages = false;
  std::string assetsDir;
  std::uint64_t seed = 1;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
};

// Parses argv; on --help or an error prints to stdout/stderr and returns the exit code to use.
struct ParseResult {
  AppConfig config;
  std::optional<int> exitCode;
};
ParseResult ParseCommandLine(int argc, char** argv);

}  // namespace vexo
