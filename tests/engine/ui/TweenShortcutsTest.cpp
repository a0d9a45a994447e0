// Every tween shortcut drives its own value, in the right space, with the
// default out-quad easing (three quarters of the way at half time).
#include <functional>

#include "UITestUtil.h"
#include "engine/ui/UITweens.h"

namespace vexo::test {
namespace {

class TweenShortcutsTest : public UIFixture {};

// Every tween here lasts one second and is started before the first frame runs, so two batches of
// frames can check them all together: once at half time and once past the end. Each block builds
// its own target, so no two tweens compete for one value.
TEST_F(TweenShortcutsTest, EachShortcutMovesItsValueAndEndsOnTheTarget) {
  SetScreen(1280, 720);
  // A moved, scaled parent tells world placement from local placement.
  GameObject* parent = GameObject::Create("parent");
  // With the parent at x = 10 and scale 2, a child at local zero starts at world x = 10. If Move
  // wrote its target into local space, the child would end at world x = 10 + 2 * 20 = 50 instead
  // of 20.
  parent->transform()->SetPosition({10, 0, 0});
  parent->transform()->SetLocalScale(Vector3(2));
  auto child = [&] {
    GameObject* go = GameObject::Create("child");
    // Passing false keeps the local values rather than the world placement, so the child lands on
    // the parent's origin. The start values in the cases below depend on that.
    go->transform()->SetParent(parent->transform(), false);
    return go->transform();
  };
  auto ui = [&] {
    RectTransform* rt = Box(canvas->transform(), "ui", {0, 0}, {100, 50});
    return rt;
  };
  struct Case {
    const char* name;
    // Called once per check, after the frames have run, so the captured object must still be alive
    // then.
    std::function<float()> read;  // the value the shortcut moves
    float start, end;
  };
  std::vector<Case> cases;
  {
    Transform* t = child();
    Tweens::Move(t, {20, 4, 0}, 1);
    cases.push_back({"Move (world x)", [t] { return t->position().x; }, 10, 20});
    cases.push_back({"Move (world y)", [t] { return t->position().y; }, 0, 4});
  }
  {
    Transform* t = child();
    Tweens::MoveZ(t, 8, 1);
    cases.push_back({"MoveZ (world)", [t] { return t->position().z; }, 0, 8});
  }
  {
    Transform* t = child();
    Tweens::LocalMove(t, {0, 0, 3}, 1);
    cases.push_back({"LocalMove", [t] { return t->localPosition().z; }, 0, 3});
    // Local z = 3 under the parent's scale of 2 is world z = 6.
    cases.push_back({"LocalMove seen in world", [t] { return t->position().z; }, 0, 6});
  }
  {
    Transform* t = child();
    Tweens::LocalMoveZ(t, -2, 1);
    cases.push_back({"LocalMoveZ", [t] { return t->localPosition().z; }, 0, -2});
  }
  {
    Transform* t = child();
    Tweens::Scale(t, 3.0f, 1);
    cases.push_back({"Scale", [t] { return t->localScale().y; }, 1, 3});
  }
  {
    RectTransform* rt = ui();
    Tweens::AnchorPos(rt, {40, -20}, 1);
    cases.push_back({"AnchorPos x", [rt] { return rt->anchoredPosition().x; }, 0, 40});
    cases.push_back({"AnchorPos y", [rt] { return rt->anchoredPosition().y; }, 0, -20});
  }
  {
    RectTransform* rt = ui();
    Tweens::AnchorPosX(rt, -100, 1);
    cases.push_back({"AnchorPosX", [rt] { return rt->anchoredPosition().x; }, 0, -100});
    cases.push_back({"AnchorPosX keeps y", [rt] { return rt->anchoredPosition().y; }, 0, 0});
  }
  {
    RectTransform* rt = ui();
    Tweens::SizeDelta(rt, {300, 10}, 1);
    cases.push_back({"SizeDelta", [rt] { return rt->sizeDelta().x; }, 100, 300});
  }
  {
    Image* img = ui()->gameObject()->AddComponent<Image>();
    img->SetType(ImageType::Filled);
    Tweens::FillAmount(img, 0, 1);
    cases.push_back({"FillAmount", [img] { return img->GetFillAmount(); }, 1, 0});
  }
  {
    Image* img = ui()->gameObject()->AddComponent<Image>();
    Tweens::Fade(img, 0.2f, 1);
    // At half time the alpha is 1 - 0.8 * 0.75 = 0.4.
    cases.push_back({"Fade graphic", [img] { return img->GetColor().a; }, 1, 0.2f});
  }
  {
    Image* img = ui()->gameObject()->AddComponent<Image>();
    Tweens::ColorTo(img, {0, 0.5f, 1, 1}, 1);
    cases.push_back({"ColorTo red", [img] { return img->GetColor().r; }, 1, 0});
    cases.push_back({"ColorTo green", [img] { return img->GetColor().g; }, 1, 0.5f});
  }
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0 / 60);  // half of each tween
  // For Move's world x this expects 10 + 10 * 0.75 = 17.5, where a linear tween would give 15.
  for (const Case& c : cases) EXPECT_NEAR(c.read(), c.start + (c.end - c.start) * 0.75f, 1e-3f) << c.name;
  // 70 frames in all are about 1.17 s, so a tween that ran on past its target would show up here.
  for (int i = 0; i < 40; ++i) world.RunFrame(1.0 / 60);
  for (const Case& c : cases) EXPECT_NEAR(c.read(), c.end, 1e-4f) << c.name << " at the end";
}

TEST_F(TweenShortcutsTest, PunchPositionShakesAndReturnsToTheStart) {
  Transform* t = GameObject::Create("shaken")->transform();
  t->SetLocalPosition({1, 2, 3});
  Tweens::PunchPosition(t, {0, 1, 0}, 0.5f);
  float furthest = 0;
  // 40 frames are about 0.67 s, longer than the 0.5 s punch, so the loop also covers the return to
  // rest.
  for (int i = 0; i < 40; ++i) {
    world.RunFrame(1.0 / 60);
    furthest = std::max(furthest, std::abs(t->localPosition().y - 2));
  }
  EXPECT_GT(furthest, 0.3f) << "it moved";
  EXPECT_LE(furthest, 1 + 1e-3f) << "never beyond the punch";
  // Compared exactly, not within a tolerance: the punch has to put the start position back, not
  // just come close to it.
  EXPECT_EQ(t->localPosition(), Vector3(1, 2, 3));
}

}  // namespace
}  // namespace vexo::test
