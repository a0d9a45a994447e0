/*
 * Drives coroutine routines and delayed calls frame by frame and counts how often their bodies
 * ran. A started routine runs at once up to its first wait, and later frames resume it, so the
 * expected counts include one run from the start itself. The cases cover pausing, nesting,
 * deactivation, destruction, stopping from inside and exceptions.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

using namespace vexo;

namespace {

class Host : public Behaviour {};

class RoutineTest : public testing::Test {
 protected:
  void SetUp() override {
    host = GameObject::Create("host")->AddComponent<Host>();
    world.RunFrame(kFrame);
  }
  // Frames of 1/60 s until `frames` have run.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.RunFrame(kFrame);
  }
  static constexpr double kFrame = 1.0 / 60.0;
  World world;
  Host* host = nullptr;
};

// The wait is taken by value so that it lives in the coroutine frame across the suspension. The
// counter is a reference and must outlive the routine.
Routine MarkAfter(auto wait, int& marks) {
  co_await wait;
  ++marks;
}

// Each awaitable at time scale 1 and 0: scaled waits and physics-step waits
// freeze while paused; realtime waits, frame waits and conditions go on.
TEST_F(RoutineTest, AwaitablesAtTimeScaleOneAndZero) {
  struct Case {
    const char* name;
    std::function<Routine(int&)> make;
    int minFrames, maxFrames;  // frames until it resumes at scale 1
    bool resumesAtScale0;
  };
  bool flag = false;
  // 0.1 s is six frames of 1/60 s; the seventh leaves room for rounding.
  Case cases[] = {
      {"WaitForSeconds", [](int& m) { return MarkAfter(WaitForSeconds(0.1f), m); }, 6, 7, false},
      {"WaitForSecondsRealtime", [](int& m) { return MarkAfter(WaitForSecondsRealtime(0.1f), m); }, 6, 7, true},
      // 0.02 s steps in 1/60 s frames: the next step comes within two frames.
      {"WaitForFixedUpdate", [](int& m) { return MarkAfter(WaitForFixedUpdate(), m); }, 1, 2, false},
      {"NextFrame", [](int& m) { return MarkAfter(NextFrame(), m); }, 1, 1, true},
      {"WaitUntil", [&](int& m) { return MarkAfter(WaitUntil([&] { return flag; }), m); }, 1, 1, true},
  };
  auto framesUntil = [&](int& marks, int limit) {
    int frames = 0;
    while (marks == 0 && frames < limit) {
      Run(1);
      ++frames;
    }
    return frames;
  };
  for (float scale : {1.0f, 0.0f}) {
    for (auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
      Time::SetTimeScale(scale);
      int marks = 0;
      flag = false;
      host->StartRoutine(c.make(marks));
      EXPECT_EQ(marks, 0);
      // Raised only after the start, so WaitUntil has to suspend first and then resumes on the
      // next frame.
      flag = true;
      int frames = framesUntil(marks, 200);
      if (scale == 1.0f || c.resumesAtScale0) {
        EXPECT_EQ(marks, 1);
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
      } else {
        EXPECT_EQ(marks, 0);  // frozen for 200 frames
        // A frozen wait must still finish once time runs again. Finishing it here also matters
        // because the routine holds a reference to marks, which ends with this iteration.
        Time::SetTimeScale(1);
        frames = framesUntil(marks, 200);
        EXPECT_EQ(marks, 1);
        EXPECT_LE(frames, c.maxFrames);
      }
    }
  }
}

Routine Child(std::vector<int>& steps) {
  steps.push_back(2);
  co_await NextFrame();
  steps.push_back(3);
}

Routine Parent(std::vector<int>& steps) {
  steps.push_back(1);
  co_await Child(steps);
  steps.push_back(4);
  co_await Child(steps);
  steps.push_back(5);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndInOrder) {
  std::vector<int> steps;
  host->StartRoutine(Parent(steps));
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  Run(1);
  // One frame carries the whole chain: the child ends with 3, the parent goes on with 4, and the
  // second child runs to its own wait with 2.
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 2}));
  Run(1);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 2, 3, 5}));
  EXPECT_EQ(world.routines().count(), 0u);
}

Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame();
  }
}

TEST_F(RoutineTest, RoutinesStopWhenTheirObjectIsDeactivatedOrDestroyed) {
  int ticks = 0;
  host->StartRoutine(Forever(ticks));
  Run(2);
  // One tick from the start and one from each of the two frames.
  EXPECT_EQ(ticks, 3);
  host->gameObject()->SetActive(false);
  Run(2);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(host->StartRoutine(Forever(ticks)), 0u);  // an inactive object cannot start one
  host->gameObject()->SetActive(true);
  host->StartRoutine(Forever(ticks));
  Run(1);
  // The three earlier ticks, one from the new start and one from the frame; the refused start
  // added none.
  EXPECT_EQ(ticks, 5);
  Destroy(host->gameObject());
  Run(3);
  EXPECT_EQ(ticks, 6);  // the frame of the destroy still ran it
  EXPECT_EQ(world.routines().count(), 0u);
}

// The id is a reference because it is known only once StartRoutine has returned. The first wait
// lets that assignment happen before the id is used.
Routine StopsItself(Host* host, RoutineId& id, int& after) {
  co_await NextFrame();
  host->StopRoutine(id);
  ++after;  // runs to the next wait, then is gone
  co_await NextFrame();
  ++after;
}

TEST_F(RoutineTest, StopFromInsideAndInvoke) {
  RoutineId id = 0;
  int after = 0;
  id = host->StartRoutine(StopsItself(host, id, after));
  Run(3);
  EXPECT_EQ(after, 1);

  int calls = 0;
  host->Invoke([&] { ++calls; }, 0.05f);
  host->InvokeRepeating([&] { calls += 10; }, 0.0f, 0.1f);
  Run(4);  // 0.066 s
  // The single call at 0.05 s adds 1 and the repeating call adds 10 at once; its next turn at 0.1
  // s falls in the following run and gives 21.
  EXPECT_EQ(calls, 11);
  Run(3);  // 0.116 s
  EXPECT_EQ(calls, 21);
  host->CancelInvoke();
  Run(30);
  EXPECT_EQ(calls, 21);
}

Routine Throws() {
  co_await NextFrame();
  throw std::runtime_error("bad");
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineOrDelayedCall) {
  int errors = 0;
  auto old = Log::SetSink([&](Log::Level, const std::string&) { ++errors; });
  int ticks = 0;
  int calls = 0;
  host->StartRoutine(Throws());
  host->StartRoutine(Forever(ticks));
  host->Invoke([] { throw std::runtime_error("bad call"); }, 0.0f);
  host->Invoke([&] { ++calls; }, 0.0f);
  Run(3);
  Log::SetSink(old);
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(calls, 1);
  // One error from the routine and one from the delayed call. The ticking routine and the second
  // delayed call are unaffected.
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(world.routines().count(), 1u);
}

}  // namespace
