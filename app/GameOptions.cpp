#include "app/GameOptions.h"

#include <CLI/CLI.hpp>

namespace vexo {

CommandLine GameCommandLine(GameOptions& options) {
  CommandLine commandLine("Vexo", "a time-attack driving game");
  commandLine.AddOptions([&options](CLI::App& app) {
    app.add_flag("--autopilot", options.autopilot, "drive the car along the stage's racing line");
    app.add_option("--backend", options.backend, "leaderboard service: local or a URL");
    app.add_flag("--list-stages", options.listStages, "print the stage catalogue's scene names, one per line");
    app.add_option("--car", options.car, "drive catalogue car ID on this run (the saved choice is kept)");
  });
  commandLine.AddCheck([&options](const AppConfig&) -> std::string {
    const std::string& backend = options.backend;
    if (backend == "local" || backend.rfind("http://", 0) == 0 || backend.rfind("https://", 0) == 0) return "";
    return "--backend: expected 'local' or an http(s) URL, got '" + backend + "'";
  });
  return commandLine;
}

}  // namespace vexo
