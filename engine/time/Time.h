#pragma once
// Game clock of the running world. Headless runs feed a fixed frame time, so
// every value here (also realtimeSinceStartup) is repeatable run to run.
#include <cstdint>

namespace vexo {

struct TimeState {
  double time = 0;              // scaled game time at the start of this frame
  double unscaledTime = 0;
  double fixedTime = 0;         // game time of the current/last physics step
  double realtime = 0;          // real time fed to the world since it started
  float deltaTime = 0;          // scaled, capped frame time
  float unscaledDeltaTime = 0;  // capped frame time, ignores timeScale
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1;
  double fixedAccumulator = 0;
  std::int64_t frameCount = 0;
  std::int64_t fixedStepCount = 0;  // physics steps completed
  bool inFixedTimeStep = false;
  int targetFrameRate = -1;  // -1: as fast as vsync/the platform allows
};

namespace Time {
// Binds the static accessors to a world's clock (done by the world).
void Bind(TimeState* state);
TimeState& State();

// Inside FixedUpdate and physics callbacks deltaTime is fixedDeltaTime.
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float time();
float unscaledTime();
float fixedTime();
float realtimeSinceStartup();
float timeScale();
void SetTimeScale(float scale);
std::int64_t frameCount();
bool inFixedTimeStep();
float maximumDeltaTime();
}  // namespace Time

namespace Application {
int targetFrameRate();
void SetTargetFrameRate(int fps);
}  // namespace Application

}  // namespace vexo
