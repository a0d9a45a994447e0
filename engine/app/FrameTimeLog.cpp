/*
 * Times each frame in wall and thread CPU milliseconds and summarises them as JSON, for the whole
 * run and for each stretch of frames spent in one scene. BeginFrame opens a stretch when the
 * active scene's handle changes, then takes the start times; EndFrame turns them into one entry in
 * each of four parallel vectors. Write cuts those vectors at the stretches' first frames.
 * BeginFrame has to run before EndFrame, which relies on its start times and on the newest
 * stretch.
 */
#include "engine/app/FrameTimeLog.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoadClock.h"

namespace vexo {

namespace {

// A frame slower than this misses a 60 Hz display's refresh.
constexpr double kHitchMs = 1000.0 / 60.0;

double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Nearest-rank percentile of sorted values.
double Percentile(const std::vector<float>& sorted, double p) {
  if (sorted.empty()) return 0;
  // For 150 values and p = 0.99 the rank is ceil(148.5) = 149, so index 148. The clamp keeps a
  // rank of 0 from wrapping below the first element.
  const size_t rank = size_t(std::ceil(p * double(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Takes a copy, so sorting leaves the caller's samples in frame order.
nlohmann::json Spread(std::vector<float> values, bool countHitches) {
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (float v : values) sum += v;
  nlohmann::json out = {{"p50", Percentile(values, 0.5)},
                        {"p99", Percentile(values, 0.99)},
                        {"max", values.empty() ? 0.0 : double(values.back())},
                        {"mean", values.empty() ? 0.0 : sum / double(values.size())}};
  if (countHitches) {
    // Counts values strictly above the limit, compared as float like the samples.
    out["framesOver16_7ms"] = values.end() - std::upper_bound(values.begin(), values.end(), float(kHitchMs));
  }
  return out;
}

}  // namespace

double FrameTimeLog::ClockMs(std::chrono::steady_clock::time_point when) { return Millis(when.time_since_epoch()); }

double FrameTimeLog::ThreadCpuMs() { return SceneLoadClock::ThreadCpuMs(); }

std::chrono::steady_clock::time_point FrameTimeLog::Now() const {
  return clocks_.now ? clocks_.now() : std::chrono::steady_clock::now();
}

double FrameTimeLog::CpuNow() const { return clocks_.threadCpuMs ? clocks_.threadCpuMs() : ThreadCpuMs(); }

void FrameTimeLog::BeginFrame(const Scene* active) {
  // -1 stands for no active scene, so such frames form a stretch too.
  const int handle = active ? active->handle() : -1;
  if (stretches_.empty() || stretches_.back().handle != handle) {
    Stretch s;
    s.scene = active ? active->name() : "";
    s.handle = handle;
    s.firstFrame = frames();
    // A scene made without a file counts from its first frame.
    s.loadStarted = active ? SceneLoadClock::TakeStarted(handle).value_or(Now()) : Now();
    stretches_.push_back(std::move(s));
  }
  // Read after the stretch is set up, so that work is not charged to the frame.
  cpuStart_ = CpuNow();
  frameStart_ = Now();
}

void FrameTimeLog::EndFrame() {
  const auto end = Now();
  wallMs_.push_back(float(Millis(end - frameStart_)));
  cpuMs_.push_back(float(CpuNow() - cpuStart_));
  // A frame that switched scenes ran its own scene only up to the hand-over.
  const std::optional<SceneLoadClock::HandOver> handOver = SceneLoadClock::TakeHandOver();
  // A hand-over from before this frame is ignored; it would give a negative time.
  const bool handedOver = handOver && handOver->when >= frameStart_;
  // If a frame starts at 100 ms, hands over at 104 and ends at 130, its wall time is 30 but its
  // scene time 4.
  sceneWallMs_.push_back(handedOver ? float(Millis(handOver->when - frameStart_)) : wallMs_.back());
  sceneCpuMs_.push_back(handedOver ? float(handOver->threadCpuMs - cpuStart_) : cpuMs_.back());
  Stretch& current = stretches_.back();
  // Holds only for the stretch's first frame, so loadMs is set once.
  if (current.firstFrame == frames() - 1) current.loadMs = Millis(end - current.loadStarted);
}

void FrameTimeLog::Write(nlohmann::json& timing) const {
  timing["frameMs"] = Spread(wallMs_, true);
  timing["frameCpuMs"] = Spread(cpuMs_, false);
  nlohmann::json scenes = nlohmann::json::array();
  for (size_t i = 0; i < stretches_.size(); ++i) {
    const Stretch& s = stretches_[i];
    const auto first = sceneWallMs_.begin() + s.firstFrame;
    const auto last =
        i + 1 < stretches_.size() ? sceneWallMs_.begin() + stretches_[i + 1].firstFrame : sceneWallMs_.end();
    // The first frame ends the load and counts in loadMs; the spread is of the frames after it.
    const auto played = std::min(first + 1, last);
    // The same offsets fit the CPU vector, as both grow together.
    const auto cpuPlayed = sceneCpuMs_.begin() + (played - sceneWallMs_.begin());
    const auto cpuLast = sceneCpuMs_.begin() + (last - sceneWallMs_.begin());
    scenes.push_back({{"scene", s.scene},
                      {"firstFrame", s.firstFrame},
                      {"frames", last - first},
                      {"loadMs", s.loadMs},
                      {"loadStartClockMs", ClockMs(s.loadStarted)},
                      {"frameMs", Spread({played, last}, true)},
                      {"frameCpuMs", Spread({cpuPlayed, cpuLast}, false)}});
  }
  timing["scenes"] = std::move(scenes);
}

}  // namespace vexo
