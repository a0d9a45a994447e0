#pragma once
// What the command line asked for of the runner (see README, "Command line");
// a program's own options are added through CommandLine.h.
#include <cstdint>
#include <optional>
#include <string>

namespace vexo {

struct AppConfig {
  bool headless = false;
  std::string scene = "Title";
  std::optional<std::int64_t> frames;
  std::optional<double> seconds;
  std::string inputFile;
  std::string recordFile;
  std::string saveDir;
  std::string lang;
  std::string screenshot;
  std::string minimap;  // a picture of the scene from above (the program frames it); implies the screenshot
  std::string report;  // "" or "json"
  // Window runs for scripts: 1/60 s of game time per frame, however long it
  // took, and the run's state rewritten to `stateFile` after every frame.
  bool fixedStep = false;
  std::string stateFile;
  bool validateAssets = false;
  std::string assetsDir;
  std::uint64_t seed = 1;
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool noAntiAliasing = false;  // draw the 3D picture without smoothing its edges (to measure what it costs)
  std::string windowTitle;  // the program's name (CommandLine sets it)
};

struct ParseResult {
  AppConfig config;
  std::optional<int> exitCode;  // set when the run is over (--help, or an error already printed)
};
// Parses argv with the runner's options only (see CommandLine for more).
ParseResult ParseCommandLine(int argc, char** argv);

}  // namespace vexo
