// TweenMove on a headless world: offsets from where the element is, killing
// the running slide, and the jump-and-return entrance.
#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/core/TweenMove.h"

namespace vexo {
namespace {

class TweenMoveTest : public ::testing::Test {
 public:
  void SetUp() override {
    InstallTweens(world);
    GameObject* go = GameObject::Create("Panel");
    rect = go->SetTransformType<RectTransform>();
    move = go->AddComponent<TweenMove>();
  }
  // Runs 50 frames for each second; adding 0.5 rounds to the nearest frame, so 0.1 s is 5 frames.
  void Run(float seconds) {
    for (int i = 0; i < int(seconds * 50 + 0.5f); ++i) world.RunFrame(0.02);
  }
  World world;
  RectTransform* rect = nullptr;
  TweenMove* move = nullptr;
};

TEST_F(TweenMoveTest, OffsetSlidesFromWhereTheElementIs) {
  move->SetAnchoredPosition({10, 20});
  EXPECT_EQ(rect->anchoredPosition(), Vector2(10, 20));
  move->MoveOffsetTween({0, 80}, 0.35f, true);
  Run(0.1f);
  // Only the bounds are checked in mid-slide, which leaves the shape of the easing free.
  EXPECT_GT(rect->anchoredPosition().y, 20);
  EXPECT_LT(rect->anchoredPosition().y, 100);
  Run(0.3f);
  EXPECT_EQ(rect->anchoredPosition(), Vector2(10, 100));
}

TEST_F(TweenMoveTest, TwiceWithKillStartsTheSecondFromWhereTheFirstStopped) {
  move->MoveOffsetTween({0, 80}, 0.35f, true);
  Run(0.1f);
  const Vector2 foundAt = rect->anchoredPosition();
  ASSERT_GT(foundAt.y, 0);
  ASSERT_LT(foundAt.y, 80);
  move->MoveOffsetTween({0, 80}, 0.35f, true);
  Run(1);
  // The second offset counts from the stopping point. If the first slide had reached 24, the end
  // would be 104, not 80 or 160.
  EXPECT_NEAR(rect->anchoredPosition().y, foundAt.y + 80, 1e-3f);

}

TEST_F(TweenMoveTest, ReturnMoveJumpsAwayAndEndsWhereItBegan) {
  move->SetAnchoredPosition({-30, 5});
  move->ReturnMoveTween({0, 100}, 1, false);
  // The jump happens inside the call, before any frame: 5 + 100 = 105. The slide then leads back
  // to 5, and the two runs together last 1.1 s, past its 1 s.
  EXPECT_EQ(rect->anchoredPosition(), Vector2(-30, 105));
  Run(0.5f);
  EXPECT_GT(rect->anchoredPosition().y, 5);
  Run(0.6f);
  EXPECT_EQ(rect->anchoredPosition(), Vector2(-30, 5));
}

}  // namespace
}  // namespace vexo
