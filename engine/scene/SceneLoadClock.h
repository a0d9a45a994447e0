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

// The moment a frame stopped running the scene it began with and set about
// switching to the next one (waiting for its parse, building it), on the wall
// clock and the main thread's CPU clock. The rest of that frame is the next
// scene's load, so the report leaves it out of the old scene's frame times.
struct HandOver {
  std::chrono::steady_clock::time_point when;
  double threadCpuMs = 0;
};
HandOver HandOverNow();
void NoteHandOver(const HandOver& handOver);
// The last noted hand-over, forgotten as it is read.
std::optional<HandOver> TakeHandOver();
// Main-thread (calling thread) CPU time in milliseconds.
double ThreadCpuMs();

}  // namespace vexo::SceneLoadClock
