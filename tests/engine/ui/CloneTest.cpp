// Leaderboard rows and pages are cloned from templates: every authored UI
// field goes through the reflection tables and comes out the same.
#include "UITestUtil.h"

#include "engine/assets/Prefab.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"

namespace vexo::test {
namespace {

class CloneTest : public UIFixture {};

// Builds one row by hand, clones it under the same parent and compares the two component by
// component. A field the copy drops is noticed only if its value here differs from the component's
// default, so keep new values away from the defaults.
TEST_F(CloneTest, RowTemplateClonesWithItsLayoutAndReferences) {
  SetScreen(1280, 720);
  RectTransform* content = Make(canvas->transform(), "content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 400});
  // Stretched across the content with a width of -10, the row is 1280 - 10 = 1270 wide, and its
  // top edge is 20 below the content's top.
  RectTransform* row = Make(content, "row", {0, 1}, {1, 1}, {.5f, 1}, {0, -20}, {-10, 56});
  Image* bg = row->gameObject()->AddComponent<Image>();
  bg->SetColor(Color(0.2f, 0.3f, 0.4f, 0.9f));
  bg->type = ImageType::Filled;
  bg->fillMethod = FillMethod::Horizontal;
  bg->fillAmount = 0.25f;
  auto* button = row->gameObject()->AddComponent<Button>();
  button->colors.pressedColor = Color(1, 0, 0, 1);
  row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 56;
  Text* name = BoxWith<Text>(row, "name", {12, 0}, {300, 40});
  name->SetText("<color=#FFD700>드라이버</color>");
  name->SetFontSize(30);
  name->SetAlignment(TextAnchor::MiddleLeft);
  name->SetOverflow(HorizontalWrapMode::Overflow, VerticalWrapMode::Overflow);
  world.RunFrame(1.0 / 60);

  GameObject* clone = Instantiate(row->gameObject(), content);
  world.RunFrame(1.0 / 60);
  auto* crt = dynamic_cast<RectTransform*>(clone->transform());
  // Fatal, because the checks below dereference crt.
  ASSERT_NE(crt, nullptr);
  EXPECT_EQ(crt->anchorMin(), Vector2(0, 1));
  EXPECT_EQ(crt->pivot(), Vector2(.5f, 1));
  EXPECT_EQ(crt->anchoredPosition(), Vector2(0, -20));
  // Both rows hang from the same content, which has no layout group to move them apart, so equal
  // anchored values must give equal world rects.
  EXPECT_EQ(crt->WorldRect(), row->WorldRect());
  auto* cbg = clone->GetComponent<Image>();
  EXPECT_EQ(cbg->color, bg->color);
  EXPECT_EQ(cbg->type, ImageType::Filled);
  EXPECT_EQ(cbg->fillMethod, FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(cbg->fillAmount, 0.25f);
  auto* cbutton = clone->GetComponent<Button>();
  EXPECT_EQ(cbutton->colors.pressedColor, Color(1, 0, 0, 1));
  EXPECT_EQ(cbutton->targetGraphic.get(), cbg);  // the clone tints its own image
  EXPECT_FLOAT_EQ(clone->GetComponent<LayoutElement>()->preferredHeight, 56);
  // The label is the row's only child, so index 0 also proves that the hierarchy was copied along
  // with the root's components.
  auto* cname = clone->transform()->GetChild(0)->gameObject()->GetComponent<Text>();
  EXPECT_EQ(cname->GetText(), name->GetText());
  EXPECT_FLOAT_EQ(cname->fontSize, 30);
  EXPECT_EQ(cname->alignment, TextAnchor::MiddleLeft);
  EXPECT_EQ(cname->horizontalOverflow, HorizontalWrapMode::Overflow);
  // Equal widths need the text, size and font to have survived together.
  EXPECT_FLOAT_EQ(cname->preferredWidth(), name->preferredWidth());
}

}  // namespace
}  // namespace vexo::test
