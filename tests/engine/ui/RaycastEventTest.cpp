#include "UITestUtil.h"

#include "engine/input/InputSource.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/ClickTargets.h"
#include "engine/ui/Selectable.h"

namespace vexo::test {
namespace {

class RaycastTest : public UIFixture {};

std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
  std::vector<std::string> out;
  for (auto& h : hits) out.push_back(h.gameObject->name());
  return out;
}

TEST_F(RaycastTest, FrontMostFirstWithExclusions) {
  SetScreen(1280, 720);
  Transform* root = canvas->transform();
  BoxWith(root, "back", {0, 0}, {1280, 720});
  BoxWith(root, "button", {0, 0}, {200, 100});
  BoxWith(root, "label", {0, 0}, {200, 100})->raycastTarget = false;
  BoxWith(root, "disabled", {0, 0}, {200, 100})->SetEnabled(false);
  BoxWith(root, "inactive", {0, 0}, {200, 100})->gameObject()->SetActive(false);
  // A group that blocks nothing hides its children from raycasts, not from view.
  RectTransform* passThrough = Box(root, "group", {0, 0}, {300, 300});
  passThrough->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  BoxWith(passThrough, "in group", {0, 0}, {200, 100});
  // A mask clips its children's hits to its rect.
  RectTransform* viewport = Box(root, "viewport", {300, 0}, {100, 100});
  viewport->gameObject()->AddComponent<Mask>();
  BoxWith(viewport, "clipped row", {-150, 0}, {400, 50});  // spans x 640..1040, the mask 890..990
  // A canvas sorted in front wins; a hidden canvas is skipped.
  Canvas* popup = MakeCanvas("Popup", 5);
  BoxWith(popup->transform(), "popup panel", {0, 0}, {100, 100});
  Canvas* hidden = MakeCanvas("Hidden", 10);
  BoxWith(hidden->transform(), "hidden panel", {0, 0}, {1280, 720});
  hidden->SetEnabled(false);
  Layout();

  std::vector<RaycastResult> hits;
  events().RaycastAll({640, 360}, hits);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"popup panel", "button", "back"}));

  // The raycaster of one canvas sees only that canvas.
  auto own = canvas->GetComponent<GraphicRaycaster>()->Raycast({640, 360});
  EXPECT_EQ(Names(own), (std::vector<std::string>{"button", "back"}));

  // The clipped row reaches under the mask's rect, but only the part inside it is hit.
  events().RaycastAll({940, 360}, hits);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"clipped row", "back"}));
  events().RaycastAll({870, 360}, hits);  // row is there, mask is not
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"back"}));

  // Enabling the hidden canvas puts it in front of everything.
  hidden->SetEnabled(true);
  events().RaycastAll({640, 360}, hits);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().gameObject->name(), "hidden panel");
}

TEST_F(RaycastTest, RotatedAndScaledRectsAreHitInTheirOwnSpace) {
  SetScreen(1280, 720);
  Image* wheel = BoxWith(canvas->transform(), "wheel", {0, 0}, {200, 20});
  wheel->transform()->SetLocalEulerAngles({0, 0, 90});
  std::vector<RaycastResult> hits;
  events().RaycastAll({640, 440}, hits);  // 80 above the centre: inside once turned upright
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"wheel"}));
  events().RaycastAll({720, 360}, hits);
  EXPECT_TRUE(hits.empty());
}

// Records the pointer events one element gets.
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
 public:
  std::vector<std::string> log;
  void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
  void OnPointerEnter(PointerEventData&) override { log.push_back("enter"); }
  void OnPointerExit(PointerEventData&) override { log.push_back("exit"); }
};

class PointerEvents : public UIFixture {};

TEST_F(PointerEvents, ClickNeedsDownAndUpOnTheSameElement) {
  SetScreen(1280, 720);
  Image* a = BoxWith(canvas->transform(), "a", {-200, 0}, {100, 100});
  Image* b = BoxWith(canvas->transform(), "b", {200, 0}, {100, 100});
  auto* ra = a->gameObject()->AddComponent<Recorder>();
  auto* rb = b->gameObject()->AddComponent<Recorder>();
  // A touch: enter on down, exit when lifted.
  events().ProcessPointerDown(0, {440, 360});
  events().ProcessPointerUp(0, {440, 360});
  EXPECT_EQ(ra->log, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
  ra->log.clear();
  // Down on a, up on b: a gets its up, nobody gets a click.
  events().ProcessPointerDown(0, {440, 360});
  events().ProcessPointerUp(0, {840, 360});
  EXPECT_EQ(ra->log, (std::vector<std::string>{"enter", "down", "exit", "up"}));
  EXPECT_EQ(rb->log, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(PointerEvents, ButtonClicksOnlyWhenInteractableAndTints) {
  SetScreen(1280, 720);
  Image* img = BoxWith(canvas->transform(), "play", {0, 0}, {200, 80});
  auto* button = img->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  // Events bubble up: a label inside the button still clicks it.
  Text* label = BoxWith<Text>(img->transform(), "label", {0, 0}, {200, 80});
  label->SetText("Play");

  events().ProcessPointerDown(-1, {640, 360});
  EXPECT_EQ(img->tint, button->colors.pressedColor);
  events().ProcessPointerUp(-1, {640, 360});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(img->tint, button->colors.highlightedColor);  // the mouse still hovers

  button->SetInteractable(false);
  EXPECT_EQ(img->tint, button->colors.disabledColor);
  Click({640, 360});
  EXPECT_EQ(clicks, 1);

  // A non-interactable group above also stops it.
  button->SetInteractable(true);
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  Click({640, 360});
  EXPECT_EQ(clicks, 1);
  group->interactable = true;
  Click({640, 360});
  EXPECT_EQ(clicks, 2);

  // A hidden canvas takes no clicks.
  canvas->SetEnabled(false);
  Click({640, 360});
  EXPECT_EQ(clicks, 2);
}

TEST_F(PointerEvents, PollReadsTheInputSystem) {
  // The event system reads pointers from the world's input service.
  auto& input = world.AddSystem(std::make_unique<InputSystem>(world));
  auto script = std::make_unique<ScriptedInput>();
  ScriptedInput* s = script.get();
  input.SetSource(std::move(script));
  // The fixture installed the UI before the input system, so the UI sees a
  // frame's pointers one frame later; the app installs it after.
  SetScreen(1280, 720);
  Image* img = BoxWith(canvas->transform(), "tap area", {0, 0}, {1280, 720});
  auto* button = img->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  s->SetTouch(3, {100, 100});
  world.RunFrame(1.0 / 60);
  s->LiftTouch(3);
  world.RunFrame(1.0 / 60);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(clicks, 1);
}

// What a script driving the window may click: controls a press at their
// centre reaches, by path, in window pixels counted from the top.
TEST_F(PointerEvents, ClickTargetsAreTheControlsAPressReachesWithTheirWindowRects) {
  SetScreen(1280, 720);
  Transform* root = canvas->transform();
  RectTransform* list = Box(root, "List", {0, 0}, {1280, 720});
  for (const char* name : {"Row", "Row", "Other"}) {
    BoxWith(list, name, {0, 0}, {10, 10})->gameObject()->AddComponent<Button>();
  }
  list->GetChild(0)->gameObject()->SetActive(false);
  const std::vector<Transform*> rows = list->children();
  AsRectTransform(rows[1])->SetAnchoredPosition({-440, 260});  // centre (200, 620) from the bottom
  AsRectTransform(rows[1])->SetSizeDelta({100, 40});
  AsRectTransform(rows[2])->SetAnchoredPosition({300, 0});
  AsRectTransform(rows[2])->SetSizeDelta({50, 50});
  BoxWith(root, "greyed", {-300, 0}, {50, 50})->gameObject()->AddComponent<Button>()->SetInteractable(false);
  BoxWith(root, "covered", {0, 0}, {50, 50})->gameObject()->AddComponent<Button>();
  BoxWith(MakeCanvas("Popup", 5)->transform(), "popup panel", {0, 0}, {100, 100});
  Layout();

  const std::vector<ClickTarget> targets = ListClickTargets();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].path, "Canvas/List/Row#1");
  EXPECT_EQ(targets[0].windowRect, (UIRect{150, 80, 100, 40}));
  EXPECT_EQ(targets[1].path, "Canvas/List/Other");
}

}  // namespace
}  // namespace vexo::test
