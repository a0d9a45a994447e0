#include "engine/scene/SceneLoadClock.h"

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
}  // namespace

void NoteStarted(int sceneHandle, std::chrono::steady_clock::time_point when) {
  std::lock_guard lock(guard);
  starts()[sceneHandle] = when;
}

std::optional<std::chrono::steady_clock::time_point> TakeStarted(int sceneHandle) {
  std::lock_guard lock(guard);
  auto it = starts().find(sceneHandle);
  if (it == starts().end()) return std::nullopt;
  const auto when = it->second;
  starts().erase(it);
  return when;
}

}  // namespace vexo::SceneLoadClock
