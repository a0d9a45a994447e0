/*
 * Places rects under a canvas, resizes the screen, a parent or the content, and compares the
 * resulting world rects with values worked out by hand. World rects are in screen pixels with y
 * pointing up from the bottom left, while authored positions and sizes are in canvas units. Purely
 * anchored rects are read straight after a change. Layout groups need Layout() before their
 * children are read, and tweens need frames run through the world.
 */
#include "UITestUtil.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UITweens.h"

namespace vexo::test {
namespace {

// One authored rect and where it must land on two screens. The initialisers below are positional,
// so a new field has to go in the same place in every row.
struct AnchorCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, pos, size;
  UIRect at1280x720;  // scale 1
  UIRect at1920x720;  // matching width: scale 1.5, canvas 1280 x 480 units
};

class AnchorLayout : public UIFixture {};

TEST_F(AnchorLayout, TableOfAnchorsAndPivotsAtTwoScreenSizes) {
  // Worked row, "top bar" at 1920: the canvas is 480 units high, so the bar's bottom is at 480 - 5
  // - 60 = 415 units, or 622.5 pixels at scale 1.5. With stretched anchors the size is added to
  // the anchor span: "stretch with insets" is 1280 - 40 = 1240 wide.
  const AnchorCase cases[] = {
      {"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}, {885, 322.5f, 150, 75}},
      {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}, {15, 30, 150, 75}},
      {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1170, 650, 100, 50}, {1755, 615, 150, 75}},
      {"stretch with insets", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}, {30, 15, 1860, 690}},
      {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, -5}, {0, 60}, {0, 655, 1280, 60}, {0, 622.5f, 1920, 90}},
      {"middle half, left pivot", {.25f, .5f}, {.75f, .5f}, {0, .5f}, {0, 0}, {0, 40}, {320, 340, 640, 40},
       {480, 330, 960, 60}},
  };
  // Filled in table order, so rects[i] belongs to cases[i]. The same objects serve both screen
  // sizes, which makes the second pass a resize and not a fresh build.
  std::vector<RectTransform*> rects;
  for (const auto& c : cases) rects.push_back(Make(canvas->transform(), c.name, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size));
  auto expectRect = [](const UIRect& got, const UIRect& want, const char* name, const char* screen) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << name << " @" << screen;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << name << " @" << screen;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << name << " @" << screen;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << name << " @" << screen;
  };
  SetScreen(1280, 720);
  for (size_t i = 0; i < std::size(cases); ++i) expectRect(rects[i]->WorldRect(), cases[i].at1280x720, cases[i].name, "1280");
  SetScreen(1920, 720);
  for (size_t i = 0; i < std::size(cases); ++i) {
    expectRect(rects[i]->WorldRect(), cases[i].at1920x720, cases[i].name, "1920");
    EXPECT_EQ(rects[i]->anchoredPosition(), cases[i].pos) << cases[i].name;  // authored values survive a resize
  }
}

TEST_F(AnchorLayout, ChildrenFollowTheirParentAndLocalMovesUpdateTheAnchoredPosition) {
  SetScreen(1280, 720);
  RectTransform* panel = Make(canvas->transform(), "panel", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
  RectTransform* child = Make(panel, "child", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {20, 20});
  // The child's top right corner is pinned to the panel's, at (300, 200), so its origin is 20 less
  // on both axes.
  EXPECT_EQ(child->WorldRect(), (UIRect{280, 180, 20, 20}));
  // The panel's pivot is its bottom left corner, so it grows right and up and carries the pinned
  // corner to (400, 300).
  panel->SetSizeDelta({300, 200});
  EXPECT_EQ(child->WorldRect(), (UIRect{380, 280, 20, 20}));

  // A tween on the local x (the split-time banner's lines) moves the anchored x with it.
  Tweens::LocalMoveX(child, child->localPosition().x - 50, 0.5f).SetEase(Ease::Linear);
  // 40 frames are about 0.67 s, enough to finish the 0.5 s tween.
  for (int i = 0; i < 40; ++i) world.RunFrame(1.0 / 60);
  EXPECT_NEAR(child->anchoredPosition().x, -50, 1e-3f);
  panel->SetSizeDelta({200, 200});
  // The panel's right edge is back at 300, and the tweened offset still applies: 300 - 50 - 20 =
  // 230.
  EXPECT_NEAR(child->WorldRect().x, 230, 1e-3f);

  // Reparenting without keeping the world position keeps the anchored values.
  RectTransform* other = Make(canvas->transform(), "other", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {100, 100});
  child->SetParent(other, false);
  EXPECT_NEAR(child->anchoredPosition().x, -50, 1e-3f);
  // The new parent covers x 1180 to 1280 and y 0 to 100, and the child hangs from its top right
  // corner, 50 to the left.
  EXPECT_EQ(child->WorldRect(), (UIRect{1280 - 20 - 50, 80, 20, 20}));
}

TEST_F(AnchorLayout, UiTweensMoveAnchoredPositionAndFadeGroups) {
  SetScreen(1280, 720);
  RectTransform* line = Box(canvas->transform(), "reward", {0, -44}, {400, 40});
  auto* group = line->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0;
  Tweens::Fade(group, 1, 0.5f);
  Tweens::AnchorPosY(line, -84, 0.5f);
  // 15 frames are 0.25 s, half of both tweens. Out-quad gives 1 - (1 - 0.5)^2 = 0.75, so y has
  // gone from -44 to -74.
  for (int i = 0; i < 15; ++i) world.RunFrame(1.0 / 60);
  EXPECT_NEAR(group->alpha, 0.75f, 1e-3f);  // out-quad at half time
  EXPECT_NEAR(line->anchoredPosition().y, -44 - 40 * 0.75f, 1e-3f);
  // Kills by target: the fade stops where it is, while the tween on the line runs on to its end at
  // -84.
  Tweens::Kill(group);
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0 / 60);
  EXPECT_NEAR(group->alpha, 0.75f, 1e-3f);
  EXPECT_FLOAT_EQ(line->anchoredPosition().y, -84);
}

TEST_F(AnchorLayout, VerticalGroupWithContentSizeFitterStacksRows) {
  SetScreen(1280, 720);
  RectTransform* content = Make(canvas->transform(), "content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 10, 5, 5};
  group->spacing = 4;
  // With expansion off the rows keep their preferred heights of 20, 30 and 40.
  group->childForceExpandHeight = false;
  // The content is authored with height 0, so the 108 below comes entirely from this fitter.
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  for (int i = 0; i < 3; ++i) {
    RectTransform* row = Box(content, "row", {0, 0}, {10, 10});
    auto* le = row->gameObject()->AddComponent<LayoutElement>();
    le->preferredHeight = float(20 + i * 10);
  }
  // Takes no slot and adds no spacing, so neither the total height nor the rows' tops count it.
  RectTransform* ignored = Box(content, "ignored", {0, 0}, {10, 10});
  ignored->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  Layout();
  // 5 + 20 + 4 + 30 + 4 + 40 + 5
  EXPECT_FLOAT_EQ(content->rect().height, 108);
  // The first top is 720 - 5 = 715. Each later one is the previous top less that row's height and
  // the spacing of 4: 715 - 20 - 4 = 691, then 691 - 30 - 4 = 657.
  const float tops[] = {715, 691, 657};
  const float heights[] = {20, 30, 40};
  for (int i = 0; i < 3; ++i) {
    UIRect r = static_cast<RectTransform*>(content->GetChild(i))->WorldRect();
    EXPECT_FLOAT_EQ(r.yMax(), tops[i]) << i;
    EXPECT_FLOAT_EQ(r.height, heights[i]) << i;
    EXPECT_FLOAT_EQ(r.x, 10);
    EXPECT_FLOAT_EQ(r.width, 1260);
  }
  // It stays centred on the content, whose middle moved to 720 - 54 = 666 once the fitter had
  // grown it.
  EXPECT_EQ(ignored->WorldRect(), (UIRect{635, 720 - 54 - 5, 10, 10}));  // left where it was authored
}

TEST_F(AnchorLayout, GridAndHorizontalGroups) {
  SetScreen(1280, 720);
  RectTransform* gridRt = Make(canvas->transform(), "grid", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {330, 300});
  auto* grid = gridRt->gameObject()->AddComponent<GridLayoutGroup>();
  // Three cells and two gaps need 3 * 100 + 2 * 10 = 320 of the 330 units; a fourth would need
  // 430.
  grid->cellSize = {100, 50};
  grid->spacing = {10, 10};
  for (int i = 0; i < 5; ++i) Box(gridRt, "cell", {0, 0}, {1, 1});
  RectTransform* rowRt = Make(canvas->transform(), "row", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 40});
  auto* row = rowRt->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 10;
  for (int i = 0; i < 2; ++i) Box(rowRt, "item", {0, 0}, {1, 1});
  // Only the second item asks for flexible width. The first has no LayoutElement and still gets
  // one share, because this group's forced expansion is left on.
  rowRt->GetChild(1)->gameObject()->AddComponent<LayoutElement>()->flexibleWidth = 2;
  Layout();
  // Three columns fit in 330: cells 3 and 4 start the second row.
  EXPECT_EQ(static_cast<RectTransform*>(gridRt->GetChild(2))->WorldRect(), (UIRect{220, 670, 100, 50}));
  // The second row starts one cell and one gap lower: 720 - 50 - 10 - 50 = 610.
  EXPECT_EQ(static_cast<RectTransform*>(gridRt->GetChild(3))->WorldRect(), (UIRect{0, 610, 100, 50}));
  // Forced expansion gives 1 and 2 shares of the 290 free units.
  EXPECT_NEAR(static_cast<RectTransform*>(rowRt->GetChild(0))->WorldRect().width, 290.0f / 3, 1e-3f);
  // The second item starts after the first one's width and the gap of 10, at about 106.67.
  EXPECT_NEAR(static_cast<RectTransform*>(rowRt->GetChild(1))->WorldRect().x, 290.0f / 3 + 10, 1e-3f);
}

}  // namespace
}  // namespace vexo::test
