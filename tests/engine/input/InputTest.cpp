// Input as the game sees it: edges that last one frame, touch phases,
// smoothed axes, text events, and a recorded run replayed frame for frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputTypes.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"

namespace vexo {
namespace {

// Drives the input system from a script and checks what game code reads through the static Input
// calls. A change made on the script shows up in Input only once a frame has run, so the tests
// alternate between script calls, Frame() and reads. The fixture registers the input types, adds
// an InputSystem to the world and hands it the ScriptedInput. The replay tests build their own
// worlds instead, one writing a recording and the next playing it back, and the last test runs a
// world with no InputSystem.
struct InputFixture : ::testing::Test {
  World world;
  ScriptedInput* script = nullptr;
  void SetUp() override {
    RegisterInputTypes();
    auto& input = world.AddSystem(std::make_unique<InputSystem>(world));
    auto s = std::make_unique<ScriptedInput>();
    // Taken before the move, which leaves s empty. The system owns the source from then on, so
    // this pointer is good only while the system keeps that source.
    script = s.get();
    input.SetSource(std::move(s));
  }
  // The step length matters to the axis test, whose expected values assume 60 frames per second.
  void Frame() { world.RunFrame(1.0 / 60); }
};

TEST_F(InputFixture, KeyEdgesLastExactlyOneFrame) {
  struct Seen {
    bool held, down, up;
  };
  std::vector<Seen> seen;
  auto sample = [&] { seen.push_back({Input::GetKey(KeyCode::Escape), Input::GetKeyDown(KeyCode::Escape), Input::GetKeyUp(KeyCode::Escape)}); };
  Frame(); sample();
  script->Press(KeyCode::Escape);
  Frame(); sample();
  Frame(); sample();
  Frame(); sample();
  script->Release(KeyCode::Escape);
  Frame(); sample();
  Frame(); sample();
  // One row per sample, as held, down, up. The press falls before sample 1 and the release before
  // sample 4, where held is already false while up is true.
  const std::vector<std::array<bool, 3>> expected = {
      {false, false, false}, {true, true, false}, {true, false, false},
      {true, false, false},  {false, false, true}, {false, false, false}};
  // Stops the test on a mismatch, because the loop indexes seen by the size of expected.
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].held, expected[i][0]) << "frame " << i;
    EXPECT_EQ(seen[i].down, expected[i][1]) << "frame " << i;
    EXPECT_EQ(seen[i].up, expected[i][2]) << "frame " << i;
  }
}

TEST_F(InputFixture, MouseButtonsAndNamedButtonsHaveEdges) {
  // The second argument is a bit mask: 1 sets bit 0, which is read back as button 0 and also as
  // "Fire1".
  script->SetMouse({10, 20}, 1);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetButtonDown("Fire1"));
  EXPECT_EQ(Input::mousePosition(), Vector3(10, 20, 0));
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  script->SetMouse({10, 20}, 0);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetButtonUp("Fire1"));
  // One controller button must answer both as the named button "Submit" and as a joystick key
  // code.
  script->SetControllerButton(ControllerButton::A, true);
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Submit"));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode(int(KeyCode::JoystickButton0))));
}

TEST_F(InputFixture, TouchPhasesFollowTheFingers) {
  script->SetTouch(0, {100, 100});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  // Finger 0 moves from x 100 to 110 in the same frame in which finger 1 lands, so each touch must
  // get its own phase, and the delta is 10.
  script->SetTouch(0, {110, 100});
  script->SetTouch(1, {500, 300});
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  script->LiftTouch(0);
  script->CancelTouch(1);
  Frame();
  // Touches that ended or were cancelled are still listed for one frame, so that the game can read
  // their last phase. The next frame drops them.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFixture, MouseCountsAsATouchOnlyWhenAsked) {
  script->SetMouse({50, 60}, 1);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  // Lets go before the switch is turned on, so that the next press is a new one and begins a
  // touch.
  script->SetMouse({50, 60}, 0);
  Frame();
  Input::SetSimulateMouseWithTouches(true);
  script->SetMouse({50, 60}, 1);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(50, 60));
  script->SetMouse({50, 60}, 0);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Input::SetSimulateMouseWithTouches(false);
}

TEST_F(InputFixture, TheLastPressSaysWhetherThePlayerUsesATouchScreen) {
  EXPECT_FALSE(Input::lastPressWasTouch()) << "a desktop starts with the keyboard";
  struct Step {
    const char* what;
    std::function<void()> press, release;
    bool touch;
  };
  const Step steps[] = {
      {"a finger", [&] { script->SetTouch(1, {100, 100}); }, [&] { script->LiftTouch(1); }, true},
      {"a key", [&] { script->Press(KeyCode::Space); }, [&] { script->Release(KeyCode::Space); }, false},
      // Touch screens report their touches as the mouse too: the touch decides.
      {"a finger and its mouse press",
       [&] {
         script->SetTouch(2, {50, 50});
         script->SetMouse({50, 50}, 1);
       },
       [&] {
         script->LiftTouch(2);
         script->SetMouse({50, 50}, 0);
       },
       true},
      {"the mouse, also when it stands in for a touch",
       [&] {
         // Even while the mouse produces touches, the expected answer is false: what counts is the
         // device, not the touch it yields.
         Input::SetSimulateMouseWithTouches(true);
         script->SetMouse({10, 10}, 1);
       },
       [&] {
         script->SetMouse({10, 10}, 0);
         Input::SetSimulateMouseWithTouches(false);
       },
       false},
      {"a controller button", [&] { script->SetControllerButton(ControllerButton::A, true); },
       [&] { script->SetControllerButton(ControllerButton::A, false); }, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Without this a step could pass by changing nothing. The first four steps alternate true,
    // false, true, false from an initial false and skip it. The controller step expects false
    // after false, so finger 9 first makes the answer true.
    if (s.touch == Input::lastPressWasTouch()) {  // start from the other answer
      s.touch ? script->Press(KeyCode::Z) : script->SetTouch(9, {1, 1});
      Frame();
      s.touch ? script->Release(KeyCode::Z) : script->LiftTouch(9);
      Frame();
    }
    s.press();
    Frame();
    EXPECT_EQ(Input::lastPressWasTouch(), s.touch);
    s.release();
    // The first frame carries the release itself and the second is quiet; the answer must survive
    // both.
    Frame();
    Frame();
    EXPECT_EQ(Input::lastPressWasTouch(), s.touch) << "letting go changes nothing";
  }
}

TEST_F(InputFixture, AxesAreSmoothedRawAxesAreNot) {
  script->Press(KeyCode::RightArrow);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  // Sensitivity 3 per second: 1/20 per frame at 60 fps.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.05f, 1e-5f);
  // At 0.05 per frame the axis is full after 20 frames; the further ones show that it is held at
  // 1.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
  // Reversing snaps through zero instead of easing across it.
  script->Release(KeyCode::RightArrow);
  // Release and press fall in the same frame, so the raw axis goes from 1 to -1 with no neutral
  // frame between. Easing alone would give 0.95 here, not -0.05.
  script->Press(KeyCode::A);
  Frame();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-5f);
  script->Release(KeyCode::A);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0, 1e-5f);
  // The controller stick counts past its dead zone; "Vertical" is up-positive.
  script->SetControllerAxis(ControllerAxis::LeftY, -0.8f);
  // 0.1 lies inside the dead zone and reads as 0, while -0.8 on the other axis arrives at full
  // size in one frame, with its sign turned.
  script->SetControllerAxis(ControllerAxis::LeftX, 0.1f);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.8f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  EXPECT_FLOAT_EQ(Input::GetAxis("NoSuchAxis"), 0);
}

TEST_F(InputFixture, TextEventsReachSubscribersOnce) {
  std::vector<TextInputEvent> got;
  auto token = Input::onTextInput().Subscribe([&](const TextInputEvent& e) { got.push_back(e); });
  script->Compose("ㅎ", 1, 0);
  Frame();
  EXPECT_EQ(Input::compositionString(), "ㅎ");
  script->TypeText("한");
  Frame();
  // A frame without new text: the count of two events below fails if the earlier ones are
  // delivered again, and inputString must be empty again.
  Frame();
  // The handler refers to the local vector, so it is removed before the assertion below can leave
  // the test early.
  Input::onTextInput().Unsubscribe(token);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, TextInputEvent::Kind::Composition);
  EXPECT_EQ(got[1].text, "한");
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputFixture, QuitRequestEndsTheRun) {
  script->RequestQuit();
  Frame();
  EXPECT_TRUE(world.quitRequested());
}

// Hashes what game code would read every frame, to compare two runs.
std::uint64_t HashFrame(std::uint64_t h) {
  // Mixes the exact bits of the value, so even 0.0 and -0.0 differ. Multiplying after each xor
  // makes the order of the values count too.
  auto mix = [&](double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  };
  for (KeyCode k : {KeyCode::W, KeyCode::Space, KeyCode::Escape}) {
    mix(Input::GetKey(k));
    mix(Input::GetKeyDown(k));
    mix(Input::GetKeyUp(k));
  }
  mix(Input::GetAxis("Horizontal"));
  mix(Input::GetAxis("Vertical"));
  mix(Input::touchCount());
  for (auto& t : Input::touches()) {
    mix(t.fingerId);
    mix(t.position.x);
    mix(t.position.y);
    mix(int(t.phase));
  }
  mix(Input::mousePosition().x);
  mix(Input::GetMouseButton(0));
  // Only the length goes in: "abc" adds 3.
  mix(double(Input::inputString().size()));
  return h;
}

TEST(InputReplayTest, ReplayReproducesTheScriptedRunFrameForFrame) {
  const auto path = (std::filesystem::temp_directory_path() / "vexo_input_replay_test.jsonl").string();
  std::vector<std::uint64_t> recorded, replayed;
  {
    World world;
    auto& input = world.AddSystem(std::make_unique<InputSystem>(world));
    auto s = std::make_unique<ScriptedInput>();
    ScriptedInput* script = s.get();
    input.SetSource(std::move(s));
    // Starts before the first frame, so that the file holds all 120 frames and the replay lines up
    // from frame 0.
    input.StartRecording(path);
    for (int f = 0; f < 120; ++f) {
      if (f == 3) script->Press(KeyCode::W);
      if (f == 10) script->SetTouch(0, {100, 200});
      // The finger jumps from x 100 to 111 at frame 11, then moves 1 per frame up to 139 at frame
      // 39.
      if (f > 10 && f < 40) script->SetTouch(0, {100.0f + float(f), 200});
      if (f == 40) script->LiftTouch(0);
      if (f == 50) script->Press(KeyCode::LeftArrow);
      if (f == 60) script->Release(KeyCode::W);
      if (f == 70) script->TypeText("abc");
      if (f == 80) script->SetMouse({5.5f, 7.25f}, 1);
      if (f == 90) script->Release(KeyCode::LeftArrow);
      world.RunFrame(1.0 / 60);
      // Each hash is seeded with the one before, so a difference carries on into later frames and
      // the first mismatch marks where the runs parted. Frame 0 has no predecessor and takes a
      // constant, which must be the same in both loops.
      recorded.push_back(HashFrame(f ? recorded.back() : 1469598103934665603ull));
    }
    input.StopRecording();
  }
  {
    World world;
    auto& input = world.AddSystem(std::make_unique<InputSystem>(world));
    auto replay = std::make_unique<InputReplay>(path);
    EXPECT_EQ(replay->frameCount(), 120u);
    input.SetSource(std::move(replay));
    for (int f = 0; f < 120; ++f) {
      world.RunFrame(1.0 / 60);
      replayed.push_back(HashFrame(f ? replayed.back() : 1469598103934665603ull));
    }
  }
  std::filesystem::remove(path);
  ASSERT_EQ(recorded.size(), replayed.size());
  for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(recorded[i], replayed[i]) << "first difference at frame " << i;
}

TEST(InputReplayTest, RecordingLinesRoundTripAndBadFilesAreRefused) {
  InputFrame f;
  f.Hold(KeyCode::T);
  f.Hold(KeyCode::Escape);
  f.mousePosition = {1.5f, 2};
  // 5 sets bits 0 and 2, and the 9 below sets bits 0 and 3, so a lost or shifted bit shows.
  f.mouseButtons = 5;
  f.touches.push_back({3, {4, 5}, true});
  f.controllerAxes[2] = -0.5f;
  f.controllerButtons = 9;
  // The quote and the line break must be escaped, since a recording keeps each frame on one line.
  f.text.push_back({TextInputEvent::Kind::Composition, "가\"\n", 1, 2});
  f.deltaTime = 0.016;
  auto back = DecodeInputFrame(EncodeInputFrame(f));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, f);
  // Valid JSON with a value of the wrong type is refused just as text that is not JSON at all.
  EXPECT_FALSE(DecodeInputFrame("{\"k\": \"x\"}"));
  EXPECT_FALSE(DecodeInputFrame("not json"));

  const auto path = (std::filesystem::temp_directory_path() / "vexo_input_bad.jsonl").string();
  {
    std::ofstream out(path);
    // The header is the right one, so the refusal has to come from the lines after it.
    out << kInputRecordingHeader << "\n{}\n{\"t\": [[1]]}\n";
  }
  EXPECT_THROW(InputReplay{path}, std::runtime_error);
  std::filesystem::remove(path);
  EXPECT_THROW(InputReplay{"/nonexistent/dir/x.jsonl"}, std::runtime_error);
}

TEST(InputWithoutSystem, ReadsAreNeutral) {
  World world;
  world.RunFrame(1.0 / 60);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}

}  // namespace
}  // namespace vexo
