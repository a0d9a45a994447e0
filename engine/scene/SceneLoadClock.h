#pragma once
// When making each scene began, by scene handle: reading its file for a scene
// loaded from one (the scene manager notes it), else unknown. The run report
// measures a scene's load from here to the end of its first frame.
#include <chrono>
#include <optional>

namespace vexo::SceneLoadClock {

void NoteStarted(int sceneHandle, std::chrono::steady_clock::time_point when);
// The noted moment, forgotten as it is read (a later world may reuse the handle).
std::optional<std::chrono::steady_clock::time_point> TakeStarted(int sceneHandle);

}  // namespace vexo::SceneLoadClock
