/*
 * Connects the one shared RunRecorder to the runner. UseRunRecorder sets it up before the run and,
 * for a replay, loads the recording, picks its stage and adds a report section. After the run,
 * ReplayExitCode asks the same recorder how the replay ended.
 */
#include "app/RunRecordingSetup.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/assets/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "game/stage/RunRecorder.h"

#ifndef VEXO_BUILD_ID
#define VEXO_BUILD_ID "dev"
#endif

namespace vexo {

namespace {

// The replay's part of the run report.
class ReplaySummary final : public RunSummarySource {
 public:
  void WriteSummary(nlohmann::json& report) const override {
    const RunRecorder& recorder = RunRecorder::Instance();
    const RunRecording* run = recorder.ReplayRun();
    if (!run) return;
    // Dividing by 100.0 keeps the fraction: 6543 hundredths are reported as 65.43. A replay that
    // stopped early without an error still has "matches" false.
    nlohmann::json replay = {{"stage", run->stage},
                             {"car", run->car},
                             {"claimedLap", run->lapHundredths / 100.0},
                             {"finished", recorder.ReplayFinished()},
                             {"matches", recorder.ReplayFinished() && recorder.ReplayError().empty()}};
    if (!recorder.ReplayError().empty()) replay["error"] = recorder.ReplayError();
    report["replay"] = replay;
  }
};

}  // namespace

// The recorder is installed before the test for a replay file, so ordinary runs pass through it
// too.
int UseRunRecorder(Runner& runner, const std::string& replayFile) {
  RunRecorder& recorder = RunRecorder::Instance();
  const AppConfig& config = runner.config();
  recorder.Configure(KeyValueStore::SaveDirectory(config.saveDir) / "runs", VEXO_BUILD_ID);
  RaceDriverTap::Install(&recorder);
  runner.SetFrameTimeFilter([&recorder](double seconds) { return recorder.FilterFrameTime(seconds); });
  if (replayFile.empty()) return -1;
  std::string error;
  if (!recorder.LoadReplay(replayFile, error)) {
    std::cerr << "cannot replay: " << error << "\n";
    return 2;
  }
  // Static, so it still exists when the report is written, long after this function returns.
  static ReplaySummary summary;
  runner.AddSummarySource(summary);
  // The recording names its stage; it is the first scene.
  const std::string stage = recorder.ReplayRun()->stage;
  runner.SetSceneStarter([stage](World& world, const std::string&) { SceneManager::LoadSceneNow(world, stage); });
  return -1;
}

// An exit code that is already a failure is kept; only a 0 can turn into 1 here.
int ReplayExitCode(int exitCode) {
  const RunRecorder& recorder = RunRecorder::Instance();
  if (!recorder.Replaying() || exitCode != 0) return exitCode;
  if (!recorder.ReplayFinished() || !recorder.ReplayError().empty()) {
    std::cerr << "replay: " << (recorder.ReplayError().empty() ? "the run did not reach the finish" : recorder.ReplayError())
              << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vexo
