/*
 * Feeds scripted fingers, mouse, keys and controller into a driving page and checks the throttle
 * and steering that arrive at the car. The fixture lays out the wheel, pedal, skill button and
 * block on a canvas; in each frame the page reads the input, writes motor and steering to the
 * controller and calls the stage stub to start, restart or pause. The stage's state decides
 * whether driving input counts, so tests set it before a frame runs. The last fixture switches the
 * page off and checks the plain key and controller component on the same car.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/assets/Assets.h"
#include "engine/assets/Prefab.h"
#include "engine/input/InputSource.h"
#include "engine/input/InputSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UISystem.h"
#include "game/car/NiboCarMobileInput.h"
#include "game/car/NiboCarVisuals.h"
#include "game/car/SkillInputUI.h"
#include "game/race/AdvertSignals.h"
#include "tests/game/car/CarFixture.h"

namespace vexo::test {
namespace {

// The driving page on a 1280 x 720 overlay canvas: the wheel's touch area
// centred at screen (240, 210), the pedal at (1040, 210), a skill button at
// (1040, 500) and a blocking strip at (240, 500).
class DrivingPageTest : public CarWorldTest {
 protected:
  void SetUp() override {
    CarWorldTest::SetUp();
    RegisterUITypes();
    auto* inputSystem = &world.AddSystem(std::make_unique<InputSystem>(world));
    auto source = std::make_unique<ScriptedInput>();
    input = source.get();
    inputSystem->SetSource(std::move(source));
    InstallUI(world);

    MakeFloor();
    car = MakeCar();
    visuals = car.root->AddComponent<NiboCarVisuals>();
    visuals->carController.Reset(car.controller);

    // Made after the car: only the execution order can put the page first.
    GameObject* pageObject = GameObject::Create("DrivingPage");
    pageObject->SetTransformType<RectTransform>();
    canvas = pageObject->AddComponent<Canvas>();
    pageObject->AddComponent<CanvasScaler>();
    pageObject->AddComponent<GraphicRaycaster>();
    Transform* root = pageObject->transform();
    wheelArea = Box(root, "WheelArea", {-400, -150}, {300, 300});
    // The drawn wheel is no raycast target: it lies over the touch area as a later sibling and
    // would otherwise take the hits meant for it.
    wheel = Box(root, "Wheel", {-400, -150}, {200, 200}, false);
    pedal = Box(root, "Pedal", {400, -150}, {200, 200});
    block = Box(root, "Block", {-400, 140}, {300, 100});
    skillButton = Box(root, "Skill1", {400, 140}, {100, 100});
    skillButton->gameObject()->AddComponent<SkillInputUI>();
    hint = Box(root, "PedalHint", {300, 0}, {50, 50}, false)->gameObject()->GetComponent<Image>();

    page = pageObject->AddComponent<NiboCarMobileInput>();
    page->mCanvas.Reset(canvas);
    page->steeringWheel.Reset(wheel);
    page->steeringWheelTouchArea.Reset(wheelArea);
    page->gasPedal.Reset(pedal);
    page->skillPanel_1.Reset(skillButton);
    page->arrowToPadel.Reset(hint);
    page->simulateTouchWithMouse = true;
    page->Awake();  // the panels were set after the page was created
    stage = GameObject::Create("Stage")->AddComponent<StageStub>();
    stage->state = GameState::Intro;
    page->LazyLoad(visuals, nullptr, nullptr);
    Frame();
  }

  // Places an image by its offset from the canvas centre, the same origin that Screen() adds back,
  // so a test can touch a box by repeating its position. RectTransform has to replace the plain
  // Transform before the size and anchored position can be set.
  RectTransform* Box(Transform* parent, const std::string& name, Vector2 pos, Vector2 size, bool target = true) {
    GameObject* go = GameObject::Create(name);
    auto* rt = go->SetTransformType<RectTransform>();
    rt->SetParent(parent, false);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    go->AddComponent<Image>()->raycastTarget = target;
    return rt;
  }
  // The canvas is as large as the screen, so its centre is pixel (640, 360) and y grows upward:
  // offset (400, -150) is screen (1040, 210).
  static Vector2 Screen(Vector2 canvasOffset) { return Vector2(640, 360) + canvasOffset; }
  // A point on the wheel area `degrees` clockwise from screen up.
  static Vector2 OnWheel(float degrees, float radius = 100) {
    // Sine goes to x and cosine to y because the angle runs clockwise from up: 90 degrees at
    // radius 100 gives offset (-300, -150), to the right of the pivot at (-400, -150).
    const float r = degrees * Mathf::Deg2Rad;
    return Screen({-400 + radius * std::sin(r), -150 + radius * std::cos(r)});
  }
  void Frame(int n = 1) { Step(n); }

  ScriptedInput* input = nullptr;
  TestCar car;
  NiboCarVisuals* visuals = nullptr;
  Canvas* canvas = nullptr;
  RectTransform *wheelArea = nullptr, *wheel = nullptr, *pedal = nullptr, *block = nullptr, *skillButton = nullptr;
  Image* hint = nullptr;
  NiboCarMobileInput* page = nullptr;
  StageStub* stage = nullptr;
};

TEST_F(DrivingPageTest, SteeringFromTouchTable) {
  struct Case {
    const char* name;
    Vector2 point;
    float expect;
  };
  const Case cases[] = {
      {"straight ahead", OnWheel(0), 0},
      {"30 degrees right", OnWheel(30), 30 * 2 / 90.0f},
      {"30 degrees left", OnWheel(-30), -30 * 2 / 90.0f},
      {"45 degrees right is full lock", OnWheel(45), 1},
      {"60 degrees left is full lock", OnWheel(-60), -1},
      {"straight behind is full right", OnWheel(180), 1},
      {"on the pivot", OnWheel(0, 0), 0},
  };
  const Graphic& area = *wheelArea->gameObject()->GetComponent<Image>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(NiboCarMobileInput::SteeringFromTouch(area, c.point, {0, 1}, 2), c.expect, 1e-4f);
  }
  // The heading turns the reference: a car facing +x sees a touch at screen right as ahead.
  EXPECT_NEAR(NiboCarMobileInput::SteeringFromTouch(area, OnWheel(90), {1, 0}, 2), 0, 1e-4f);
}

TEST_F(DrivingPageTest, TouchOnThePivotOrAZeroSizeWheelNeverGivesNaN) {
  stage->state = GameState::Play;
  car.controller->setSteering(0.7f);
  input->SetTouch(1, OnWheel(0, 0));
  Frame();
  EXPECT_EQ(car.controller->getSteering(), 0.0f);

  // Size zero and scale zero are separate ways to collapse the area. In both the result is a plain
  // 0, even though the touch point was taken 100 pixels off the pivot.
  wheelArea->SetSizeDelta({0, 0});
  const Graphic& area = *wheelArea->gameObject()->GetComponent<Image>();
  EXPECT_EQ(NiboCarMobileInput::SteeringFromTouch(area, OnWheel(30), {0, 1}, 2), 0.0f);
  wheelArea->SetLocalScale({0, 0, 1});
  EXPECT_EQ(NiboCarMobileInput::SteeringFromTouch(area, OnWheel(30), {0, 1}, 2), 0.0f);
  Frame();
  EXPECT_FALSE(std::isnan(car.controller->getSteering()));
}

// Fingers are not averaged, and the first one does not keep the wheel: with finger 1 still at -60
// degrees (-1), finger 2 at 30 degrees sets 30 * 2 / 90 = 0.667.
TEST_F(DrivingPageTest, TheLaterFingerOnTheWheelDecides) {
  stage->state = GameState::Play;
  input->SetTouch(1, OnWheel(-60));
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getSteering(), -1);
  input->SetTouch(2, OnWheel(30));
  Frame();
  EXPECT_NEAR(car.controller->getSteering(), 0.6667f, 1e-3f);
  input->LiftTouch(1);
  input->LiftTouch(2);
  Frame(2);  // a lifted finger is still reported in the frame it ends
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 0);
}

// The order of the touches decides. A hit on the block bars a wheel touch that comes after it, but
// cannot cancel one that was there first. The same two points are therefore used in both orders,
// with 0 and 1 as the results.
TEST_F(DrivingPageTest, BlockingElementCountsOnlyAfterTheWheelHit) {
  stage->state = GameState::Play;
  page->steeringBlock.Reset(block);
  // Block first, then the wheel: no steering.
  input->SetTouch(1, Screen({-400, 140}));
  Frame();
  input->SetTouch(2, OnWheel(45));
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 0);
  input->LiftTouch(1);
  input->LiftTouch(2);
  // Two frames, because ended touches are still reported in the first; the old block touch could
  // otherwise count against finger 3.
  Frame(2);
  // Wheel first, then the block: the wheel hit stands.
  input->SetTouch(3, OnWheel(45));
  Frame();
  input->SetTouch(4, Screen({-400, 140}));
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 1);
}

// From Intro the touch starts the race and drives in the same frame. Holding the pedal for three
// more frames makes no second start call, and after the lift the throttle falls back to 0.
TEST_F(DrivingPageTest, FirstPedalTouchStartsTheRaceAndHidesTheHint) {
  input->SetTouch(1, Screen({400, -150}));
  Frame();
  EXPECT_EQ(stage->startRaceCalls, 1);
  EXPECT_EQ(stage->state, GameState::Play);
  EXPECT_FALSE(hint->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  Frame(3);
  EXPECT_EQ(stage->startRaceCalls, 1);
  input->LiftTouch(1);
  Frame(2);
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 0);
}

TEST_F(DrivingPageTest, ArrowKeysDriveLikeThePedalAndTheWheelUntilTheRaceStops) {
  input->Press(KeyCode::UpArrow);
  input->Press(KeyCode::RightArrow);
  Frame();
  EXPECT_EQ(stage->startRaceCalls, 1);
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  // The keys steer through the smoothed axis: a little at first, full lock
  // within a third of a second.
  EXPECT_GT(car.controller->getSteering(), 0);
  EXPECT_LT(car.controller->getSteering(), 0.2f);
  Frame(20);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 1);
  // A finger on the wheel wins over the keys.
  input->SetTouch(1, OnWheel(-60));
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getSteering(), -1);
  input->LiftTouch(1);
  input->Release(KeyCode::RightArrow);
  input->Press(KeyCode::A);
  Frame(20);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), -1);
  EXPECT_EQ(stage->startRaceCalls, 1);

  // A tap turns a little and the wheel settles back to straight.
  input->Release(KeyCode::A);
  Frame(30);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 0);
  input->Press(KeyCode::D);
  // Three frames are 0.06 s. An axis that needs about a third of a second for full lock has then
  // covered roughly 0.18, which is under the limit of 0.3 below.
  Frame(3);
  input->Release(KeyCode::D);
  EXPECT_LT(car.controller->getSteering(), 0.3f);
  Frame(30);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 0);

  // Down (or the controller's brake trigger) is throttle -1: the car brakes, then reverses.
  input->Release(KeyCode::UpArrow);
  input->Press(KeyCode::DownArrow);
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), -1);
  input->Release(KeyCode::DownArrow);
  input->SetControllerAxis(ControllerAxis::TriggerLeft, 1);
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), -1);
  input->SetControllerAxis(ControllerAxis::TriggerLeft, 0);
  input->SetControllerAxis(ControllerAxis::TriggerRight, 1);
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  input->SetControllerAxis(ControllerAxis::TriggerRight, 0);
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 0);

  // After an explosion the keys do nothing.
  stage->state = GameState::GameOver;
  input->Press(KeyCode::UpArrow);
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 0);
  EXPECT_EQ(stage->startRaceCalls, 1);
}

// Hiding works through the CanvasGroup alpha, and a hidden pedal or wheel can still be hit. A key,
// a controller button or the stick hides wheel, pedal and hint together; a press that lands on the
// pedal or wheel shows them again, and that same press already drives or steers.
TEST_F(DrivingPageTest, KeysOrAControllerHideTheWheelAndPedalUntilAPressOnThemBringsThemBack) {
  stage->state = GameState::Play;
  auto alpha = [](RectTransform* rt) {
    const CanvasGroup* g = rt->gameObject()->GetComponent<CanvasGroup>();
    return g ? g->alpha : 1.0f;
  };
  auto shown = [&] { return alpha(wheelArea) == 1 && alpha(pedal) == 1 && alpha(hint->rectTransform()) == 1; };
  auto hidden = [&] { return alpha(wheelArea) == 0 && alpha(pedal) == 0 && alpha(hint->rectTransform()) == 0; };
  ASSERT_TRUE(shown());
  struct Case {
    const char* what;
    std::function<void()> press, release;
  };
  const Case cases[] = {
      {"a key", [&] { input->Press(KeyCode::RightArrow); }, [&] { input->Release(KeyCode::RightArrow); }},
      {"a controller button", [&] { input->SetControllerButton(ControllerButton::A, true); },
       [&] { input->SetControllerButton(ControllerButton::A, false); }},
      {"the stick", [&] { input->SetControllerAxis(ControllerAxis::LeftX, -0.9f); },
       [&] { input->SetControllerAxis(ControllerAxis::LeftX, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.press();
    Frame();
    EXPECT_TRUE(hidden());
    EXPECT_EQ(alpha(skillButton), 1) << "the skill buttons stay";
    c.release();
    // Presses that are not on the controls leave them hidden.
    input->SetTouch(1, Screen({0, 300}));
    Frame();
    input->LiftTouch(1);
    input->SetMouse(Screen({0, 300}), 1);
    Frame();
    input->SetMouse(Screen({0, 300}), 0);
    Frame();
    // The input was let go several frames ago, so the hiding outlasts the key, button or stick
    // that caused it.
    EXPECT_TRUE(hidden());
    // A finger on the hidden pedal brings the controls back and drives at once.
    input->SetTouch(2, Screen({400, -150}));
    Frame();
    EXPECT_TRUE(shown());
    EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
    input->LiftTouch(2);
    Frame();
  }
  // The mouse on the hidden wheel brings them back as well.
  input->Press(KeyCode::W);
  Frame();
  input->Release(KeyCode::W);
  EXPECT_TRUE(hidden());
  input->SetMouse(OnWheel(30), 1);
  Frame();
  EXPECT_TRUE(shown());
  EXPECT_GT(car.controller->getSteering(), 0);
}

TEST_F(DrivingPageTest, MouseActsAsATouch) {
  input->SetMouse(Screen({400, -150}), 1);
  Frame();
  EXPECT_EQ(stage->startRaceCalls, 1);
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  input->SetMouse(Screen({400, -150}), 0);
  // One frame is enough here, while a lifted finger is given two: the mouse stops acting as a
  // touch as soon as its button is up.
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 0);
}

// Starting by the skill button leaves the hint up, because the pedal has not been touched yet, and
// the throttle stays 0: the race runs without the car being driven.
TEST_F(DrivingPageTest, SkillTouchStartsTheRaceAndKeepsTheHint) {
  auto skill = std::make_shared<Booster>();
  page->LazyLoad(visuals, skill, nullptr);
  input->SetTouch(1, Screen({400, 140}));
  Frame();
  EXPECT_EQ(stage->startRaceCalls, 1);
  EXPECT_TRUE(hint->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 0);
}

TEST_F(DrivingPageTest, APressOnTheSkillButtonOrItsKeyCastsTheSkill) {
  auto* cast = skillButton->gameObject()->AddComponent<SkillCastButton>();
  cast->castKey = KeyCode::Q;
  auto skill = std::make_shared<Booster>();
  page->LazyLoad(visuals, skill, nullptr);
  SkillInputUI* slot = skillButton->gameObject()->GetComponent<SkillInputUI>();

  stage->state = GameState::Pause;
  input->Press(KeyCode::Q);
  Frame();
  input->Release(KeyCode::Q);
  Frame();
  EXPECT_FLOAT_EQ(slot->cooltimeCount, 0) << "no key cast while paused";
  stage->state = GameState::Intro;

  input->SetTouch(1, Screen({400, 140}));
  Frame();
  input->LiftTouch(1);
  Frame();
  EXPECT_GT(slot->cooltimeCount, 0) << "the press cast the slot's skill";
  EXPECT_FLOAT_EQ(car.controller->getBoostMultiplier(), skill->boostMultiplier);

  // The touch has already started the cooldown; clearing it makes sure that the next value above 0
  // comes from the key.
  slot->ResetCooltime();
  input->Press(KeyCode::Q);
  Frame();
  EXPECT_GT(slot->cooltimeCount, 0) << "the key casts like a press";
}

TEST_F(DrivingPageTest, InputsHeldAtZeroOutsideIntroAndPlay) {
  input->SetTouch(1, Screen({400, -150}));
  input->SetTouch(2, OnWheel(45));
  for (GameState s : {GameState::Pause, GameState::Win, GameState::GameOver, GameState::Tutorial}) {
    // Both fingers stay down, and motor and steering are set to 1 before each frame. The zeros
    // therefore show that the page writes 0 in these states and does not merely stop writing.
    stage->state = s;
    car.controller->setMotor(1);
    car.controller->setSteering(1);
    Frame();
    EXPECT_FLOAT_EQ(car.controller->getMotor(), 0) << EnumName(s);
    EXPECT_FLOAT_EQ(car.controller->getSteering(), 0) << EnumName(s);
  }
}

// A controller: A drives (and starts the race), the d-pad steers, Back
// restarts from the start line as R does, Start pauses.
TEST_F(DrivingPageTest, AControllerDrivesSteersRestartsAndPauses) {
  input->SetControllerButton(ControllerButton::A, true);
  input->SetControllerButton(ControllerButton::DPadLeft, true);
  Frame();
  EXPECT_EQ(stage->startRaceCalls, 1);
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), -1);
  input->SetControllerButton(ControllerButton::A, false);
  input->SetControllerButton(ControllerButton::DPadLeft, false);
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 0);

  input->Press(KeyCode::R);
  Frame();
  input->Release(KeyCode::R);
  Frame();
  input->SetControllerButton(ControllerButton::Back, true);
  Frame();
  input->SetControllerButton(ControllerButton::Back, false);
  Frame();
  EXPECT_EQ(stage->restartCalls, 2) << "R and Back, once per press";

  services.raisePause = [] {};
  input->SetControllerButton(ControllerButton::Start, true);
  Frame();
  EXPECT_EQ(stage->pauseCalls, 1);
}

// One Escape press does one thing. The first finds a popup, hides it and leaves the stage alone;
// hidePopup clears the flag, so the second finds none, pauses the stage and raises the pause
// screen once.
TEST_F(DrivingPageTest, BackKeyClosesAPopupBeforeItPauses) {
  bool popup = true;
  int pauseScreens = 0;
  services.isPopupShown = [&] { return popup; };
  services.hidePopup = [&] { popup = false; };
  services.raisePause = [&] { ++pauseScreens; };
  input->Press(KeyCode::Escape);
  Frame();
  input->Release(KeyCode::Escape);
  Frame();
  EXPECT_FALSE(popup);
  EXPECT_EQ(stage->pauseCalls, 0);
  input->Press(KeyCode::Escape);
  Frame();
  EXPECT_EQ(stage->pauseCalls, 1);
  EXPECT_EQ(pauseScreens, 1);
}

// No finger is down, so a working page would write throttle 0. The 1 that survives the frame shows
// that it wrote nothing while the advert was open; after closing, the next frame brings the 0.
TEST_F(DrivingPageTest, AdvertSilencesThePage) {
  stage->state = GameState::Play;
  AdvertSignals::onAdOpening().Invoke();
  car.controller->setMotor(1);
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);  // the page left the last input alone
  AdvertSignals::onAdClosed().Invoke();
  Frame();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 0);
}

// The page's tick must come before the controller's in each frame, or the
// forced ice throttle would be undone before it reaches a physics step.
TEST_F(DrivingPageTest, DrivingPageTicksBeforeTheController) {
  stage->state = GameState::Play;
  AddSurface(GameObject::Find("Floor"), SurfaceType::Ice);
  // In each frame the page writes 0, as nothing is pressed, and the controller then forces 1 on
  // ice. The opposite order would leave 0 at the end of the frame.
  Frame(2);
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);  // no pedal touch, ice holds it open
  const float before = car.body->velocity().z;
  Frame();
  EXPECT_GT(car.body->velocity().z, before);
}

TEST_F(DrivingPageTest, TheCarsSteeringArrowSwingsTowardsTheSteeredSideAndBack) {
  AssetDatabase::SetRoot(std::string(VEXO_SOURCE_DIR) + "/assets");
  // The component types have to be registered before the prefab is loaded, and the template set
  // before LazyLoad runs again: the call in SetUp had no template to make an arrow from.
  RegisterRenderTypes();
  RegisterAssetsTypes();
  page->steeringArrowTemplates = Prefab::Load("prefabs/stage/steering_arrow");
  page->LazyLoad(visuals, nullptr, nullptr);
  SteeringArrow* arrow = page->steeringArrow.get();
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->transform()->parent(), visuals->transform());
  EXPECT_EQ(arrow->following.get(), car.controller->transform());
  EXPECT_TRUE(arrow->GetComponentInChildren<MeshRenderer>()) << "the authored arrow can be seen";
  // The arrow's yaw off the car's heading, positive to the right.
  auto yaw = [&] {
    // Cross and dot product of the two headings on the ground plane give a signed angle. With the
    // car facing (0, 1) in x and z and the arrow at (0.5, 0.866), they are 0.5 and 0.866, so atan2
    // gives 30 degrees to the right.
    const Vector3 a = arrow->transform()->forward(), c = car.controller->transform()->forward();
    return std::atan2(a.x * c.z - a.z * c.x, a.x * c.x + a.z * c.z) * Mathf::Rad2Deg;
  };
  stage->state = GameState::Play;
  input->SetTouch(1, OnWheel(30));
  Frame(2);
  const float early = yaw();
  EXPECT_GT(early, 0) << "it swings to the touched side";
  EXPECT_LT(early, 30) << "smoothly";
  Frame(60);
  EXPECT_NEAR(yaw(), 30, 1);
  EXPECT_EQ(arrow->transform()->position(), car.controller->transform()->position());
  input->LiftTouch(1);
  Frame(60);
  EXPECT_NEAR(yaw(), 0, 1) << "released, it points ahead again";
  input->Press(KeyCode::LeftArrow);
  Frame(60);
  // Steering -1 turned back into an angle is -1 * 90 / 2 = -45, the smallest touch angle that
  // gives full left lock.
  EXPECT_NEAR(yaw(), -45, 1) << "a key's full lock shows as the touch that gives it";
  input->Release(KeyCode::LeftArrow);
  page->Explosived();
  EXPECT_FALSE(arrow->gameObject()->activeSelf());
  page->Respawned();
  EXPECT_TRUE(arrow->gameObject()->activeSelf());
}

// A heading of 90 degrees turns the graphic a quarter turn clockwise on screen, so its up vector
// goes from (0, 1) to (1, 0).
TEST_F(DrivingPageTest, WheelGraphicShowsTheHeading) {
  car.sphere->transform()->SetRotation(Quat::Euler(0, 90, 0));
  Frame();
  // Heading world +x: the wheel's up points to screen right.
  const Vector3 up = wheel->rotation() * Vec3::up;
  EXPECT_NEAR(up.x, 1, 1e-3f);
  EXPECT_NEAR(up.y, 0, 1e-3f);
}

class StandardInputTest : public DrivingPageTest {
 protected:
  void SetUp() override {
    DrivingPageTest::SetUp();
    // Page and standard input write to the same controller, and an enabled page would overwrite
    // the motor and steering under test with its own values.
    page->SetEnabled(false);
    standard = GameObject::Create("Keys")->AddComponent<NiboCarStandardInput>();
    standard->carController.Reset(car.controller);
  }
  NiboCarStandardInput* standard = nullptr;
};

// Input passes through unsmoothed here: one frame is enough for full steering, and the stick at
// -0.5 gives -0.5. Down stays at 0, where the driving page gives -1.
TEST_F(StandardInputTest, KeysStickAndTrigger) {
  struct Case {
    const char* name;
    std::function<void()> press, release;
    float motor, steering;
  };
  const Case cases[] = {
      {"up arrow", [&] { input->Press(KeyCode::UpArrow); }, [&] { input->Release(KeyCode::UpArrow); }, 1, 0},
      {"W", [&] { input->Press(KeyCode::W); }, [&] { input->Release(KeyCode::W); }, 1, 0},
      {"down arrow is no reverse", [&] { input->Press(KeyCode::DownArrow); },
       [&] { input->Release(KeyCode::DownArrow); }, 0, 0},
      {"D steers right", [&] { input->Press(KeyCode::D); }, [&] { input->Release(KeyCode::D); }, 0, 1},
      {"left arrow steers left", [&] { input->Press(KeyCode::LeftArrow); },
       [&] { input->Release(KeyCode::LeftArrow); }, 0, -1},
      {"stick half left", [&] { input->SetControllerAxis(ControllerAxis::LeftX, -0.5f); },
       [&] { input->SetControllerAxis(ControllerAxis::LeftX, 0); }, 0, -0.5f},
      {"right trigger", [&] { input->SetControllerAxis(ControllerAxis::TriggerRight, 1); },
       [&] { input->SetControllerAxis(ControllerAxis::TriggerRight, 0); }, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.press();
    Frame();
    EXPECT_NEAR(car.controller->getMotor(), c.motor, 1e-3f);
    EXPECT_NEAR(car.controller->getSteering(), c.steering, 1e-3f);
    c.release();
    // Runs the release through a frame so that the next case starts from neutral.
    Frame();
  }
}

}  // namespace
}  // namespace vexo::test
