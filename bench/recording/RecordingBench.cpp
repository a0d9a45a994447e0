// Runs vexo headless and reports:
//   restart_ms                  R pressed mid-race to the car back at the start,
//                               waiting for its pedal (the run report's marks)
//   recording_bytes_per_minute  the stored personal best of an autopilot run of
//                               Stage01, per minute of its lap
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildRun.h"

using nlohmann::json;

namespace {

// Runs vexo with `args` and returns its last JSON line; throws when it fails.
json RunGame(std::vector<std::string> args) {
  // The program path goes in front of the options, so the child's command line starts with it.
  args.insert(args.begin(), VEXO_GAME_EXECUTABLE);
  const bench::ChildRun run = bench::RunChild(args);
  if (!bench::Succeeded(run)) throw std::runtime_error("vexo failed:\n" + run.output);
  json report = bench::LastJsonLine(run.output);
  if (!report.is_object()) throw std::runtime_error("vexo printed no run report:\n" + run.output);
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  // Stopping one short of argc means a trailing --json without a value is ignored.
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--json")) jsonPath = argv[++i];
  }
  // A writable array, because mkdtemp replaces the X's in place; the path is read from it only
  // after that.
  char pattern[] = "/tmp/vexo-bench-recording-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("bench_recording: mkdtemp");
    return 1;
  }
  const std::filesystem::path dir = pattern;
  json out;
  // Failures are kept here instead of returning early, so the folder is still removed at the end.
  int status = 0;
  try {
    // Up for two seconds, R, then a second to settle.
    const std::filesystem::path keys = dir / "restart.jsonl";
    {
      // The inner block closes the stream, so the whole script is on disk before the game opens
      // it.
      std::ofstream input(keys);
      input << "{\"format\":\"vexo-input/1\"}\n";
      // Half a second of idle frames comes first, at 60 lines to the second.
      for (int i = 0; i < 30; ++i) input << "{}\n";
      for (int i = 0; i < 120; ++i) input << "{\"k\":[273]}\n";
      input << "{\"k\":[114]}\n";
      for (int i = 0; i < 60; ++i) input << "{}\n";
      input << "{\"q\":1}\n";
    }
    const json restarted = RunGame({"--headless", "--scene", "Stage01", "--input", keys.string(), "--report", "json",
                                    "--save-dir", (dir / "restart").string()});
    const json& marks = restarted["timing"]["marks"];
    // Looked up first because indexing a const json with a missing key is undefined.
    if (!marks.contains("restartAsked") || !marks.contains("restartDone")) {
      throw std::runtime_error("the restart did not happen: " + restarted.dump());
    }
    const double restartMs =
        marks["restartDone"]["clockMs"].get<double>() - marks["restartAsked"]["clockMs"].get<double>();

    // A save folder of its own keeps the first run's files out of the search below.
    const std::filesystem::path save = dir / "autopilot";
    const json raced = RunGame({"--headless", "--scene", "Stage01", "--autopilot", "--seconds", "180", "--report",
                                "json", "--save-dir", save.string()});
    if (!raced.contains("lapTime")) throw std::runtime_error("the autopilot did not finish Stage01: " + raced.dump());
    std::filesystem::path best;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(save)) {
      // The path stays empty when nothing matches, which is reported as an error below.
      if (entry.path().filename() == "Stage01.vxrun") best = entry.path();
    }
    if (best.empty()) throw std::runtime_error("no recording was stored for Stage01");
    const double bytes = double(std::filesystem::file_size(best));
    // Seconds to minutes: 30000 bytes for a 90 s lap are 1.5 minutes, so 20000 bytes per minute.
    const double lapMinutes = raced["lapTime"].get<double>() / 60.0;

    out = {{"restart_ms", restartMs}, {"recording_bytes_per_minute", bytes / lapMinutes}};
    // Reached only when both runs succeeded, so a failure in either prints no figures.
    for (const auto& [key, value] : out.items()) std::printf("BENCH %s %g\n", key.c_str(), value.get<double>());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_recording: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  // The error_code form does not throw on a file system error, which out here would be uncaught.
  std::filesystem::remove_all(dir, ec);
  if (!jsonPath.empty() && status == 0) std::ofstream(jsonPath) << out.dump() << "\n";
  return status;
}
