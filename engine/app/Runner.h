#pragma once
// Runs the game: makes the world, lets the installed modules add their types
// and systems, starts the first scene and runs frames until the run ends
// (quit, --frames, --seconds, the window closing, or, headless, the end of
// the --input recording when neither --frames nor --seconds is given). In a window, SIGUSR1
// writes the current frame beside the --screenshot file (NAME-1.png, NAME-2.png...).
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/AppConfig.h"
#include "engine/app/RunSummary.h"
#include "engine/scene/World.h"

namespace vexo {

class Runner {
 public:
  // One step of start-up (registering types, adding systems); run in order.
  using Installer = std::function<void(World&, const AppConfig&)>;
  // Loads the first scene into the world; throws on failure.
  using SceneStarter = std::function<void(World&, const std::string& sceneName)>;
  // Paces the window loop: returns the real seconds the frame took (and
  // presents/waits for vsync); headless runs do not use it.
  using FramePacer = std::function<double()>;
  // Sees every frame's time step (paced in a window, the fixed step headless)
  // before the world runs the frame, and returns the step to use: how a
  // recording keeps frame times a replay can reproduce, and how a replay
  // hands them back.
  using FrameTimeFilter = std::function<double(double seconds)>;

  explicit Runner(AppConfig config);
  ~Runner();

  void AddInstaller(Installer installer) { installers_.push_back(std::move(installer)); }
  void SetSceneStarter(SceneStarter starter) { starter_ = std::move(starter); }
  void SetFramePacer(FramePacer pacer) { pacer_ = std::move(pacer); }
  void SetFrameTimeFilter(FrameTimeFilter filter) { frameFilter_ = std::move(filter); }
  // Borrowed: `source` must outlive Run().
  void AddSummarySource(const RunSummarySource& source) { summarySources_.push_back(&source); }
  // Adds fields to the state written after every frame (--state-file), after
  // the runner's own and the summary sources' fields.
  using StateWriter = std::function<void(nlohmann::json& state)>;
  void AddStateWriter(StateWriter writer) { stateWriters_.push_back(std::move(writer)); }

  // Adds fields to the report once the world is gone (and with it everything
  // that could still write), e.g. whether the last saves reached the disk.
  using ReportFinisher = std::function<void(nlohmann::json& report)>;
  void AddReportFinisher(ReportFinisher finisher) { reportFinishers_.push_back(std::move(finisher)); }

  // Returns the process exit code.
  int Run();

  World& world() { return *world_; }
  const AppConfig& config() const { return config_; }

  // The summary printed by --report json: the runner's own fields, then those
  // of every summary source.
  static nlohmann::json& Report();
  // Notes in the report's "timing.marks" the first time `name` happened: the frame's
  // index and the monotonic clock in milliseconds (see FrameTimeLog.h).
  static void Mark(const std::string& name);

  // Headless runs advance the clock by exactly this much per frame.
  static constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

 private:
  AppConfig config_;
  std::unique_ptr<World> world_;
  std::vector<Installer> installers_;
  SceneStarter starter_;
  FramePacer pacer_;
  FrameTimeFilter frameFilter_;
  std::vector<const RunSummarySource*> summarySources_;
  std::vector<StateWriter> stateWriters_;
  std::vector<ReportFinisher> reportFinishers_;
};

}  // namespace vexo
