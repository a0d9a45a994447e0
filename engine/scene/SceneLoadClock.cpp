/*
 * Keeps scene start times by handle and one latest hand-over moment, all behind a single mutex.
 * Noting again overwrites the old value. Taking a value also removes it, so a second take gives
 * nullopt until something new is noted.
 */
#include "engine/scene/SceneLoadClock.h"

#include <time.h>

#include <map>
#include <mutex>

namespace vexo::SceneLoadClock {

namespace {
// One entry per scene load until the run report reads it.
std::mutex guard;
std::map<int, std::chrono::steady_clock::time_point>& starts() {
  static std::map<int, std::chrono::steady_clock::time_point> map;
  return map;
}
std::optional<HandOver> lastHandOver;
}  // namespace

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  // Both parts become milliseconds: 2 s and 500000000 ns give 2000 + 500 = 2500.
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

HandOver HandOverNow() { return {std::chrono::steady_clock::now(), ThreadCpuMs()}; }

void NoteHandOver(const HandOver& handOver) {
  std::lock_guard lock(guard);
  lastHandOver = handOver;
}

std::optional<HandOver> TakeHandOver() {
  std::lock_guard lock(guard);
  std::optional<HandOver> h = lastHandOver;
  lastHandOver.reset();
  return h;
}

void NoteStarted(int sceneHandle, std::chrono::steady_clock::time_point when) {
  std::lock_guard lock(guard);
  starts()[sceneHandle] = when;
}

std::optional<std::chrono::steady_clock::time_point> TakeStarted(int sceneHandle) {
  std::lock_guard lock(guard);
  auto it = starts().find(sceneHandle);
  if (it == starts().end()) return std::nullopt;
  // Copied out first, because erase invalidates the iterator.
  const auto when = it->second;
  starts().erase(it);
  return when;
}

}  // namespace vexo::SceneLoadClock
