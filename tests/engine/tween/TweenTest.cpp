/*
 * Checks the easing curves on their own, then runs tweens in a world whose frames last 0.1 s, so
 * progress can be worked out by counting frames. Tweens read and write their value through
 * callbacks or a transform, and the tests look at that value, the completion count and the number
 * still active. Covered are delays, loops, killing, pausing, destroyed targets and chaining.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

namespace vexo {
namespace {

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(EaseTest, KeyFractions) {
  // OutQuad is 1 - (1 - t)², so 0.25 gives 1 - 0.5625 = 0.4375.
  const EaseCase cases[] = {
      {Ease::OutQuad, 0, 0},        {Ease::OutQuad, 0.25f, 0.4375f}, {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 1, 1},        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.5f, 0.5f},
      {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.75f, 0.8535534f}, {Ease::Linear, 0.3f, 0.3f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << EnumName(c.ease) << " at " << c.t;
  }
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // The null pointer only selects the table for Ease. Going through the table means that a curve
  // added to it is checked here too.
  for (auto& [ease, name] : EnumTable(static_cast<Ease*>(nullptr))) {
    EXPECT_NEAR(EaseValue(ease, 0), 0, 1e-4f) << name;
    EXPECT_NEAR(EaseValue(ease, 1), 1, 1e-4f) << name;
  }
  // Back overshoots below zero on the way in; bounce stays inside.
  EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1);
  for (float t = 0; t <= 1; t += 0.05f) {
    EXPECT_GE(EaseValue(Ease::OutBounce, t), -1e-5f);
    EXPECT_LE(EaseValue(Ease::OutBounce, t), 1 + 1e-5f);
  }
}

class TweenFixture : public ::testing::Test {
 protected:
  // Ties the tweens to this world before a test starts one; RunFrame then moves them forward.
  void SetUp() override { InstallTweens(world); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(0.1);
  }
  World world;
};

TEST_F(TweenFixture, ValueFollowsDefaultOutQuad) {
  float v = 0;
  Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10, 1.0f);
  Frames(5);
  // Half the duration gives 0.75 on OutQuad, times 10.
  EXPECT_NEAR(v, 7.5f, 1e-3f);
  Frames(5);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_EQ(Tweens::Manager().ActiveCount(), 0);
}

TEST_F(TweenFixture, DelayLoopsAndComplete) {
  float v = 0;
  int completed = 0;
  // The delay takes 2 frames and each loop 4. The value is therefore halfway at frame 4, at its
  // peak at frame 6 and back at the start at frame 10, with one completion for both loops
  // together.
  Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 0.4f)
      .SetEase(Ease::Linear)
      .SetDelay(0.2f)
      .SetLoops(2, LoopType::Yoyo)
      .OnComplete([&] { ++completed; });
  Frames(2);
  EXPECT_FLOAT_EQ(v, 0);  // still waiting
  Frames(2);
  EXPECT_NEAR(v, 0.5f, 1e-4f);
  Frames(2);
  EXPECT_NEAR(v, 1.0f, 1e-4f);  // turned around at the end of loop 1
  Frames(4);
  EXPECT_NEAR(v, 0, 1e-4f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenFixture, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
  GameObject* go = GameObject::Create("mover");
  int completed = 0;
  Tweens::LocalMoveX(go->transform(), 100, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Frames(3);
  float where = go->transform()->localPosition().x;
  EXPECT_NEAR(where, 30, 1e-3f);
  // Kill finds tweens by their target and returns how many it ended. Without the second argument
  // the value stays put and OnComplete is not called.
  EXPECT_EQ(Tweens::Kill(go->transform()), 1);
  Frames(3);
  EXPECT_FLOAT_EQ(go->transform()->localPosition().x, where);
  EXPECT_EQ(completed, 0);

  Tweens::LocalMoveY(go->transform(), 5, 1.0f).OnComplete([&] { ++completed; });
  Frames(1);
  Tweens::Kill(go->transform(), true);
  EXPECT_FLOAT_EQ(go->transform()->localPosition().y, 5);
  // Exactly one: the completing kill fired its callback, the plain kill before it did not.
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenFixture, KillAllLeavesOtherValuesAlone) {
  float a = 0, b = 0;
  Tweens::To([&] { return a; }, [&](float x) { a = x; }, 1, 1);
  Tweens::To([&] { return b; }, [&](float x) { b = x; }, 1, 1);
  Frames(1);
  float a1 = a, b1 = b;
  EXPECT_EQ(Tweens::KillAll(), 2);
  Frames(2);
  EXPECT_EQ(a, a1);
  EXPECT_EQ(b, b1);
}

TEST_F(TweenFixture, PunchReturnsToStart) {
  GameObject* go = GameObject::Create("pop");
  go->transform()->SetLocalScale(Vector3(2));
  Tweens::PunchScale(go->transform(), Vector3(0.5f), 1.0f, 6, 0.5f);
  float peak = 0;
  // Nine frames stay inside the 1 s punch, so the peak is sampled while it still swings.
  for (int i = 0; i < 9; ++i) {
    world.RunFrame(0.1);
    peak = std::max(peak, std::abs(go->transform()->localScale().x - 2));
  }
  EXPECT_GT(peak, 0.1f);
  Frames(2);
  // An exact comparison: the end must restore the starting scale without leftover drift.
  EXPECT_EQ(go->transform()->localScale(), Vector3(2));
}

TEST_F(TweenFixture, TimeScaleZeroFreezesUnlessUnscaled) {
  float scaled = 0, unscaled = 0;
  Tweens::To([&] { return scaled; }, [&](float x) { scaled = x; }, 1, 1).SetEase(Ease::Linear);
  Tweens::To([&] { return unscaled; }, [&](float x) { unscaled = x; }, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
  Frames(2);
  Time::SetTimeScale(0);
  Frames(3);
  EXPECT_NEAR(scaled, 0.2f, 1e-4f);
  // Two frames before the pause and three during it, while the scaled tween stays at 0.2.
  EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
  Time::SetTimeScale(1);
  Frames(1);
  EXPECT_NEAR(scaled, 0.3f, 1e-4f);
}

TEST_F(TweenFixture, DestroyedTargetStopsQuietly) {
  GameObject* go = GameObject::Create("doomed");
  int applied = 0, completed = 0;
  // The last argument binds the tween to the object, since the callbacks alone do not refer to it.
  Tweens::To([] { return 0.0f; }, [&](float) { ++applied; }, 1, 1, go).OnComplete([&] { ++completed; });
  Frames(1);
  Destroy(go);
  Frames(1);  // the object lives until the end of this frame
  int before = applied;
  // Twelve frames go well past the tween's 1 s, so a completion count of 0 shows that it was
  // dropped and did not run out unseen.
  Frames(12);
  EXPECT_EQ(applied, before);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tweens::Manager().ActiveCount(), 0);
}

TEST_F(TweenFixture, OnCompleteMayStartTheNextTween) {
  float v = 0;
  // The callback starts a tween while the finished one is still being handled. The new one reads v
  // as 1 and first moves on the next frame: 0.5, then 0.
  Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 0.2f).OnComplete([&] {
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 0, 0.2f).SetEase(Ease::Linear);
  });
  Frames(2);
  EXPECT_FLOAT_EQ(v, 1);
  Frames(1);
  EXPECT_NEAR(v, 0.5f, 1e-4f);
  Frames(1);
  EXPECT_NEAR(v, 0, 1e-4f);
}

}  // namespace
}  // namespace vexo
