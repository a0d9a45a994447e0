/*
 * Counts physics steps while the world runs at normal, half and zero time scale, then through one
 * very long frame. The expected values build on each other, so the order of the sections matters.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace vexo;

namespace {
class StepCounter : public Behaviour {
 public:
  int steps = 0;
  float seenDelta = 0;
  void FixedUpdate() override {
    ++steps;
    seenDelta = Time::deltaTime();
  }
};
}  // namespace

TEST(Time, FixedStepsFollowScaledTimeAndDeltaIsCapped) {
  World world;
  auto* counter = GameObject::Create("c")->AddComponent<StepCounter>();
  for (int i = 0; i < 60; ++i) world.RunFrame(1.0 / 60);
  EXPECT_EQ(counter->steps, 50);  // one second at 0.02 s
  EXPECT_FLOAT_EQ(counter->seenDelta, 0.02f);
  EXPECT_NEAR(Time::time(), 1.0f, 1e-6f);

  Time::SetTimeScale(0.5f);
  for (int i = 0; i < 60; ++i) world.RunFrame(1.0 / 60);
  // 60 frames at half speed are 0.5 s of scaled time, which adds 25 steps to the 50.
  EXPECT_EQ(counter->steps, 75);
  EXPECT_NEAR(Time::unscaledTime(), 2.0f, 1e-5f);
  EXPECT_NEAR(Time::time(), 1.5f, 1e-5f);

  Time::SetTimeScale(0);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(counter->steps, 75);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);

  Time::SetTimeScale(1);
  world.RunFrame(5.0);  // a long hitch is capped
  EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime(), 1e-6f);
  // Real time keeps the full 5 s although the frame's delta was cut.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0f + 1.0f / 60 + 5.0f, 1e-4f);
}
