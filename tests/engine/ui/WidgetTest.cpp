/*
 * Drives the slider, input field, scroll view, filled image and canvas group through the same
 * event and draw calls the engine uses, and checks the values, callbacks and meshes that result.
 * The screen is 1280 x 720 with y up, so a box at {0, 0} is centred on pixel {640, 360} and one
 * canvas unit is one pixel. Pointer positions in the tests are worked out from that. Frames are
 * run only where a test needs time to pass or Start to be called.
 */
#include "UITestUtil.h"

#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace vexo::test {
namespace {

// Fixes the screen size in SetUp, because the tests use literal pixel positions that hold only for
// this size.
class Widgets : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    SetScreen(1280, 720);
  }
};

// The track covers x = 440 to 840 and stands for -80 to 0, so one pixel is worth 0.2.
TEST_F(Widgets, SliderFollowsPressAndDragInItsRange) {
  RectTransform* track = Box(canvas->transform(), "volume", {0, 0}, {400, 20});
  track->gameObject()->AddComponent<Image>();
  auto* slider = track->gameObject()->AddComponent<Slider>();
  RectTransform* fillArea = Make(track, "fill area", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  RectTransform* fill = Make(fillArea, "fill", {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  // Takes the fill out of hit testing, so a press on the filled part reaches the track's own
  // Image.
  fill->gameObject()->AddComponent<Image>()->raycastTarget = false;
  slider->fillRect = fill;
  slider->minValue = -80;
  slider->maxValue = 0;
  std::vector<float> seen;
  slider->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
  // Sets the value and moves the fill without raising onValueChanged. -40 is the middle of the
  // range, hence a fill of 200 out of 400.
  slider->SetValueWithoutNotify(-40);
  EXPECT_TRUE(seen.empty());
  EXPECT_NEAR(fill->WorldRect().width, 200, 1e-3f);

  // 540 is 100 of 400 pixels along: -80 + 0.25 * 80 = -60.
  events().ProcessPointerDown(0, {540, 360});  // a quarter along
  EXPECT_NEAR(slider->value(), -60, 1e-3f);
  events().ProcessPointerMove(0, {743, 365});  // a slider follows at once, without the drag threshold
  events().ProcessPointerMove(0, {1000, 360});  // past the end clamps
  events().ProcessPointerUp(0, {1000, 360});
  EXPECT_FLOAT_EQ(slider->value(), 0);
  EXPECT_NEAR(fill->WorldRect().width, 400, 1e-3f);
  // One notification each for the press and the two moves; the release at the same place adds
  // none.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[1], -80 + 80 * (743.0f - 440) / 400, 1e-3f);
  slider->wholeNumbers = true;
  // Whole numbers round to the nearest, so -12.6 becomes -13 rather than being cut to -12.
  slider->SetValue(-12.6f);
  EXPECT_FLOAT_EQ(slider->value(), -13);
}

// Wires a field to a label and a placeholder and logs each callback in order, so the tests can
// compare whole event histories and not just the final text.
class InputFieldTest : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    RectTransform* box = Box(canvas->transform(), "name", {0, 0}, {400, 60});
    box->gameObject()->AddComponent<Image>();
    field = box->gameObject()->AddComponent<InputField>();
    label = BoxWith<Text>(box, "text", {0, 0}, {380, 50});
    auto* ph = BoxWith<Text>(box, "placeholder", {0, 0}, {380, 50});
    ph->SetText("Enter a name");
    field->textComponent = label;
    field->placeholder = ph;
    field->characterLimit = 8;
    field->onValueChanged.Subscribe([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.Subscribe([this](const std::string& s) { ended.push_back(s); });
    field->onSubmit.Subscribe([this](const std::string& s) { submitted.push_back(s); });
    events().onTextInputActive = [this](bool on, const UIRect&) { textInput.push_back(on); };
    world.RunFrame(1.0 / 60);  // Start makes the caret
  }
  void TearDown() override {
    // Tearing the world down ends a running edit; the logs go before the world does.
    field->onValueChanged.Clear();
    field->onEndEdit.Clear();
    field->onSubmit.Clear();
    events().onTextInputActive = nullptr;
  }
  InputField* field = nullptr;
  Text* label = nullptr;
  // The callbacks capture `this` and append here. C++ destroys these members before the base
  // class's `world`, which is why TearDown has to detach the callbacks first.
  std::vector<std::string> changes, ended, submitted;
  std::vector<bool> textInput;
};

TEST_F(InputFieldTest, TypesHangulThroughTheImeAndKeepsTheLimit) {
  Click({640, 360});
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(textInput, (std::vector<bool>{true}));
  EXPECT_FALSE(field->placeholder->enabled() && !field->text().empty());

  // The IME composes 한 in steps; the label shows the composition at the caret.
  events().ProcessComposition("ㅎ", 1, 0);
  events().ProcessComposition("하", 1, 0);
  events().ProcessComposition("한", 1, 0);
  EXPECT_EQ(label->GetText(), "한");
  EXPECT_FALSE(field->placeholder->enabled());
  EXPECT_TRUE(changes.empty());  // nothing committed yet
  // Committed text takes the place of the running composition instead of being added after it, so
  // the field holds one 한, not two.
  events().ProcessText("한");
  events().ProcessComposition("ㄱ", 1, 0);
  events().ProcessText("글");
  EXPECT_EQ(field->text(), "한글");
  EXPECT_EQ(changes, (std::vector<std::string>{"한", "한글"}));
  // The caret counts characters: it is at 2 although the text is six bytes long.
  EXPECT_EQ(field->caretPosition(), 2);

  // The limit counts characters, not bytes: 8 Hangul syllables are 24 bytes.
  events().ProcessText("<b>abcdefgh");
  // Two characters are already in, so six of the new eleven fit and the rest is cut off; the input
  // isn't refused as a whole.
  EXPECT_EQ(field->text(), "한글<b>abc");
  EXPECT_EQ(label->GetText(), "한글<b>abc");  // shown as typed, no tags
  events().ProcessKey(UIKey::Backspace);
  events().ProcessKey(UIKey::Home);
  events().ProcessKey(UIKey::Right, true);  // select 한
  // Typing over a selection replaces it, so only 한 changes and the text keeps its seven
  // characters.
  events().ProcessText("새");
  EXPECT_EQ(field->text(), "새글<b>ab");

  // Enter raises both onSubmit and onEndEdit, drops the focus and switches text input off.
  events().ProcessKey(UIKey::Enter);
  EXPECT_EQ(submitted, (std::vector<std::string>{"새글<b>ab"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"새글<b>ab"}));
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(textInput, (std::vector<bool>{true, false}));
  events().ProcessText("x");  // not selected any more
  EXPECT_EQ(field->text(), "새글<b>ab");
}

TEST_F(InputFieldTest, PressElsewhereEndsTheEditAndDropsTheComposition) {
  Click({640, 360});
  events().ProcessText("ab");
  events().ProcessComposition("ㅎ", 1, 0);
  // The field covers x = 440 to 840 and y = 330 to 390, so this click misses it. The edit ends
  // with the committed "ab", and the unfinished ㅎ is thrown away, not committed.
  Click({100, 100});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(label->GetText(), "ab");
  EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
  field->SetText("");
  EXPECT_TRUE(field->placeholder->enabled());
}

TEST_F(InputFieldTest, CaretAndSelectionAreDrawn) {
  Click({640, 360});
  events().ProcessText("Vexo");
  UIRect caret = field->CaretRect();
  EXPECT_GT(caret.height, 10);
  // After typing, the caret stands behind the last character, which is the label's left edge plus
  // the width of the text.
  EXPECT_NEAR(caret.x, label->rectTransform()->rect().x + label->preferredWidth(), 1.0f);
  events().ProcessKey(UIKey::SelectAll);
  auto sel = field->SelectionRects();
  // A single line of text gives a single selection rectangle.
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_NEAR(sel[0].width, label->preferredWidth(), 1.0f);
}

TEST_F(Widgets, ScrollRectScrollsWithTheWheelAndDragWithinItsContent) {
  RectTransform* view = Box(canvas->transform(), "board", {0, 0}, {400, 300});
  view->gameObject()->AddComponent<Image>();
  view->gameObject()->AddComponent<Mask>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  // The content hangs from the top edge of the view and is 1000 high in a view of 300, so its y
  // runs from 0 (top) to 1000 - 300 = 700 (bottom). normalizedPosition runs the other way, from 1
  // at the top to 0 at the bottom.
  RectTransform* content = Make(view, "content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 1000});
  scroll->content = content;
  scroll->horizontal = false;
  // Without inertia the content stays where the drag left it, so the positions below are exact.
  scroll->inertia = false;
  scroll->movementType = MovementType::Clamped;
  Layout();
  EXPECT_NEAR(scroll->normalizedPosition().y, 1, 1e-4f);
  events().ProcessScroll({640, 360}, {0, -2});  // wheel down shows what is below
  // Two wheel steps move 60 units, 30 for each step.
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 60);
  events().ProcessScroll({640, 360}, {0, 10});  // past the top clamps
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);

  // The drag counts from where it began (past the drag threshold).
  events().ProcessPointerDown(0, {640, 300});
  // This move only gets past the threshold and starts the drag at y = 320; the next one to 500
  // then scrolls by 180, not 200.
  events().ProcessPointerMove(0, {640, 320});
  events().ProcessPointerMove(0, {640, 500});
  events().ProcessPointerUp(0, {640, 500});
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 180);
  events().ProcessPointerDown(0, {640, 250});
  events().ProcessPointerMove(0, {640, 265});
  // Asks for 180 + (1400 - 265) = 1315, which is clamped to 700. The pointer is far off the screen
  // by then, and the drag still follows it.
  events().ProcessPointerMove(0, {640, 1400});
  events().ProcessPointerUp(0, {640, 1400});
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 700);  // the bottom of the content
  EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-4f);
}

TEST_F(Widgets, ElasticScrollStretchesPastTheEndAndSpringsBack) {
  RectTransform* view = Box(canvas->transform(), "board", {0, 0}, {400, 300});
  view->gameObject()->AddComponent<Image>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = Make(view, "content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 1000});
  scroll->content = content;
  scroll->horizontal = false;
  // The test relies on the default movement type, so a changed default fails here and not in a
  // puzzling way further down.
  ASSERT_EQ(scroll->movementType, MovementType::Elastic);
  events().ProcessPointerDown(0, {640, 400});
  events().ProcessPointerMove(0, {640, 380});
  events().ProcessPointerMove(0, {640, 280});  // 100 down past the top
  float pulled = content->anchoredPosition().y;
  EXPECT_LT(pulled, 0);
  EXPECT_GT(pulled, -100);  // follows less than the finger
  events().ProcessPointerUp(0, {640, 280});
  // One second of frames gives the spring time to bring the content back to the top.
  for (int i = 0; i < 60; ++i) world.RunFrame(1.0 / 60);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
  // A flick keeps moving after the finger lifts, and slows down.
  events().ProcessPointerDown(0, {640, 300});
  events().ProcessPointerMove(0, {640, 320});
  world.RunFrame(1.0 / 60);
  events().ProcessPointerMove(0, {640, 360});
  events().ProcessPointerUp(0, {640, 360});
  // Taken right after the release, so any further movement in the next frame comes from inertia
  // alone.
  float released = content->anchoredPosition().y;
  EXPECT_GT(scroll->velocity().y, 0);
  world.RunFrame(1.0 / 60);
  EXPECT_GT(content->anchoredPosition().y, released);
}

// The row starts at y = 410 to 510. By the release it has scrolled up 30 to 440 to 540, so the
// pointer at 520 is still over the button, and the click is dropped because of the drag, not
// because the pointer missed.
TEST_F(Widgets, DragOnAButtonInsideAScrollViewCancelsItsClick) {
  RectTransform* view = Box(canvas->transform(), "list", {0, 0}, {400, 300});
  view->gameObject()->AddComponent<Image>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = Make(view, "content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 1000});
  scroll->content = content;
  Image* rowImg = Make(content, "row", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 100})->gameObject()->AddComponent<Image>();
  auto* row = rowImg->gameObject()->AddComponent<Button>();
  int clicks = 0;
  row->onClick.Subscribe([&] { ++clicks; });
  events().ProcessPointerDown(0, {640, 460});
  events().ProcessPointerMove(0, {640, 490});
  events().ProcessPointerMove(0, {640, 520});
  events().ProcessPointerUp(0, {640, 520});
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 30);
  // Aims at the middle of the row in its scrolled place: top 510, less half its height, plus 30 of
  // scroll. No frame has run since the release, so inertia hasn't moved it further.
  Click({640, 510 - 50 + 30});
  EXPECT_EQ(clicks, 1);
}

// Area of a mesh's triangles.
float Area(const UIMesh& m) {
  float a = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vector2 p0 = m.vertices[m.indices[i]].position, p1 = m.vertices[m.indices[i + 1]].position,
            p2 = m.vertices[m.indices[i + 2]].position;
    // Half the cross product of two edges; the absolute value makes the winding irrelevant.
    // Overlapping triangles would be counted twice.
    a += std::abs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) / 2;
  }
  return a;
}

TEST_F(Widgets, FilledImagesCoverTheirFillAmount) {
  Image* img = BoxWith(canvas->transform(), "cooldown", {0, 0}, {100, 60});
  img->SetType(ImageType::Filled);
  struct Case {
    FillMethod method;
    int origin;
    float amount;
  };
  for (Case c : {Case{FillMethod::Radial360, 0, 0.5f}, Case{FillMethod::Radial360, 2, 0.3f},
                 Case{FillMethod::Radial360, 1, 0.875f}, Case{FillMethod::Horizontal, 0, 0.5f},
                 Case{FillMethod::Vertical, 1, 0.25f}}) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->SetFillAmount(c.amount);
    const UIMesh& m = img->GetMesh(1);
    // A half turn cuts the rect through its centre into equal halves, so only that radial case can
    // be compared with 6000 * amount.
    if (c.method == FillMethod::Radial360 && c.amount != 0.5f) {
      EXPECT_GT(Area(m), 0) << c.amount;  // radial areas follow the angle, not the fraction, on a non-square rect
    } else {
      EXPECT_NEAR(Area(m), 6000 * c.amount, 1e-2f) << int(c.method) << " " << c.amount;
    }
  }
  // Radial from the bottom, clockwise, half way: the left half of the rect.
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 0;
  img->SetFillAmount(0.5f);
  // Mesh positions are relative to the pivot in the centre, so x <= 0 is the left half.
  for (auto& v : img->GetMesh(1).vertices) EXPECT_LE(v.position.x, 1e-3f);
  img->SetFillAmount(0);
  EXPECT_TRUE(img->GetMesh(1).indices.empty());
}

TEST_F(Widgets, NestedGroupsMultiplyAlphaAndHiddenCanvasesDrawNothing) {
  RectTransform* outer = Box(canvas->transform(), "outer", {0, 0}, {100, 100});
  outer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  RectTransform* inner = Box(outer, "inner", {0, 0}, {100, 100});
  inner->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* img = inner->gameObject()->AddComponent<Image>();
  img->SetColor(Color(1, 0, 0, 1));
  UIDrawList list;
  world.GetOrAddSystem<UISystem>().BuildDrawList(list);
  ASSERT_EQ(list.vertices.size(), 4u);
  // Alphas multiply down the hierarchy: 0.5 * 0.5 * 255 = 63.75, with a tolerance of 1 for
  // rounding to a byte.
  EXPECT_NEAR(list.vertices[0].rgba[3], 64, 1);
  EXPECT_EQ(list.vertices[0].position, Vector2(590, 310));
  canvas->SetEnabled(false);
  // The list still holds the quad from the first build, so this also checks that building replaces
  // the old contents.
  world.GetOrAddSystem<UISystem>().BuildDrawList(list);
  EXPECT_TRUE(list.vertices.empty());
}

}  // namespace
}  // namespace vexo::test
