#pragma once
// The frame times of a run, for the run report: each frame's wall time (the
// frame's own work, not the pacer's wait) and its main-thread CPU time, for
// the whole run and for each stretch of frames one scene was active, with the
// scene's load time (from reading its file to the end of its first frame).
// A scene's spread is of its frames after the first, which ends its load.
// The frame in which a scene hands over to the next one counts in full for
// the whole run; for its own scene only up to the hand-over, since the rest
// (waiting for the next scene's parse, building it) is that scene's load.
// Written under the report's "timing" (the part that differs between two
// runs of the same inputs, with "wallSeconds"):
//
//   "frameMs":    {"p50", "p99", "max", "mean", "framesOver16_7ms"}
//   "frameCpuMs": {"p50", "p99", "max", "mean"}
//   "scenes": [{"scene", "firstFrame", "frames", "loadMs", "loadStartClockMs", "frameMs", "frameCpuMs"}]
//
// Clock values ("...ClockMs") are milliseconds of the system's monotonic clock,
// so another process (a benchmark that started this one) can compare them
// with its own.
#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

namespace vexo {

class Scene;

class FrameTimeLog {
 public:
  // The clocks frames are timed with; unset ones are the monotonic clock and
  // the calling thread's CPU clock (a test steps its own).
  struct Clocks {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<double()> threadCpuMs;
  };
  FrameTimeLog() = default;
  explicit FrameTimeLog(Clocks clocks) : clocks_(std::move(clocks)) {}

  // `active` is the scene active as the frame starts (the one it runs).
  void BeginFrame(const Scene* active);
  void EndFrame();
  // Fills `timing` with the fields above.
  void Write(nlohmann::json& timing) const;

  std::int64_t frames() const { return std::int64_t(wallMs_.size()); }

  // Milliseconds of the monotonic clock at `when` (see above).
  static double ClockMs(std::chrono::steady_clock::time_point when);
  // Main-thread (calling thread) CPU time in milliseconds.
  static double ThreadCpuMs();

 private:
  struct Stretch {
    std::string scene;
    int handle = 0;
    std::int64_t firstFrame = 0;
    std::chrono::steady_clock::time_point loadStarted;
    double loadMs = 0;
  };
  std::vector<float> wallMs_, cpuMs_;
  // The same, less the part of a frame after it handed over to the next scene.
  std::vector<float> sceneWallMs_, sceneCpuMs_;
  std::vector<Stretch> stretches_;
  std::chrono::steady_clock::time_point Now() const;
  double CpuNow() const;

  Clocks clocks_;
  std::chrono::steady_clock::time_point frameStart_;
  double cpuStart_ = 0;
};

}  // namespace vexo
