#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/app/FrameTimeLog.h"
#include "engine/scene/SceneLoadClock.h"
#include "engine/scene/World.h"

using namespace vexo;

namespace {

// Wall and CPU clocks that move only when the test spends time.
struct StepClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  double cpuMs = 0;
  void Spend(std::chrono::milliseconds span) {
    now += span;
    cpuMs += double(span.count());
  }
  FrameTimeLog::Clocks clocks() {
    return {[this] { return now; }, [this] { return cpuMs; }};
  }
  SceneLoadClock::HandOver handOver() const { return {now, cpuMs}; }
};

}  // namespace

// The frame that switches scenes belongs to its own scene only up to the
// hand-over: the wait for the next scene and its building are that scene's
// load, and stay in the whole run's spread, where a player meets them.
TEST(FrameTimeLog, TheSwitchingFrameCountsForItsSceneOnlyUpToTheHandOver) {
  World world;
  Scene* stage = world.CreateScene("Stage", true);
  StepClock clock;
  FrameTimeLog log(clock.clocks());
  for (int frame = 0; frame < 3; ++frame) {
    log.BeginFrame(stage);
    clock.Spend(std::chrono::milliseconds(1));
    log.EndFrame();
  }
  log.BeginFrame(stage);
  clock.Spend(std::chrono::milliseconds(1));
  SceneLoadClock::NoteHandOver(clock.handOver());
  clock.Spend(std::chrono::milliseconds(40));  // the next scene's parse and build
  Scene* menu = world.CreateScene("Menu", true);
  log.EndFrame();
  log.BeginFrame(menu);
  log.EndFrame();

  nlohmann::json timing;
  log.Write(timing);
  EXPECT_GE(timing["frameMs"]["max"].get<double>(), 40) << "the whole run keeps the hitch";
  const nlohmann::json& played = timing["scenes"][0];
  EXPECT_EQ(played["scene"], "Stage");
  EXPECT_EQ(played["frames"], 4);
  EXPECT_LT(played["frameMs"]["max"].get<double>(), 20);
  EXPECT_LT(played["frameCpuMs"]["max"].get<double>(), 20);
  EXPECT_EQ(timing["scenes"][1]["scene"], "Menu");

  // A hand-over noted before a frame began is stale and changes nothing.
  SceneLoadClock::NoteHandOver(clock.handOver());
  clock.Spend(std::chrono::milliseconds(1));
  log.BeginFrame(menu);
  clock.Spend(std::chrono::milliseconds(5));
  log.EndFrame();
  nlohmann::json later;
  log.Write(later);
  EXPECT_GE(later["scenes"][1]["frameMs"]["max"].get<double>(), 5);
}
