/*
 * Serves the clock and frame rate settings from whichever TimeState is bound, so callers need no
 * world reference; inside a fixed step, deltaTime and time switch to the physics values.
 */
#include "engine/time/Time.h"

#include <algorithm>

namespace vexo {

namespace Time {
namespace {
TimeState fallback;
TimeState* bound = &fallback;
}  // namespace

// Keeps the pointer, not a copy, so the state must outlive its binding. Null selects the fallback,
// so `bound` is never null.
void Bind(TimeState* state) { bound = state ? state : &fallback; }
TimeState& State() { return *bound; }

float deltaTime() { return bound->inFixedTimeStep ? bound->fixedDeltaTime : bound->deltaTime; }
float unscaledDeltaTime() { return bound->unscaledDeltaTime; }
float fixedDeltaTime() { return bound->fixedDeltaTime; }
// The floor keeps a step of zero or less out of the clock.
void SetFixedDeltaTime(float seconds) { bound->fixedDeltaTime = std::max(0.0001f, seconds); }
float time() { return float(bound->inFixedTimeStep ? bound->fixedTime : bound->time); }
float unscaledTime() { return float(bound->unscaledTime); }
float fixedTime() { return float(bound->fixedTime); }
float realtimeSinceStartup() { return float(bound->realtime); }
float timeScale() { return bound->timeScale; }
void SetTimeScale(float scale) { bound->timeScale = std::max(0.0f, scale); }
std::int64_t frameCount() { return bound->frameCount; }
bool inFixedTimeStep() { return bound->inFixedTimeStep; }
float maximumDeltaTime() { return bound->maximumDeltaTime; }
}  // namespace Time

namespace Application {
int targetFrameRate() { return Time::State().targetFrameRate; }
void SetTargetFrameRate(int fps) { Time::State().targetFrameRate = fps; }
}  // namespace Application

}  // namespace vexo
