/*
 * Turns the raw frames of an InputSource into what game code asks for: edges, touch phases,
 * smoothed axes, named buttons and typed text. PollInput drives it once per frame: it shifts
 * current_ into previous_, polls the source, records the result, then derives touches, axes and
 * text. The getters only compare or combine that stored state, so their answers hold until the
 * next poll. The Input functions at the end forward to the InputSystem of the current World, and
 * those that read its state give false, zero or empty when there is none. The mouse-as-touch
 * switch and the text event are process-wide, shared by all worlds.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

namespace vexo {

namespace {
// Read by DeriveTouches on each poll, so a change shows in the touches from the next poll on.
bool g_simulateMouseWithTouches = false;
// A function-local static is built on first use, so subscribing does not depend on the order of
// static initialisation.
Event<const TextInputEvent&>& textEvent() {
  static Event<const TextInputEvent&> event;
  return event;
}

// Axis tuning as a mature engine's default input settings have it.
constexpr float kGravity = 3;
// Units per second: at 60 frames per second an axis moves 3 / 60 = 0.05 a frame, so 0 to 1 takes
// 20 frames.
constexpr float kSensitivity = 3;
constexpr float kDeadZone = 0.19f;  // controller sticks
// Must not collide with a real finger; SdlInputSource hands out the smallest free id from 0 up.
constexpr int kMouseFingerId = 100;

// Mouse and joystick codes are not looked up in keysHeld but in the bit masks. Mouse1 is 324, so
// 324 - 323 = 1 tests bit 1, the right button.
bool HeldIn(const InputFrame& f, KeyCode key) {
  const int code = int(key);
  if (code >= int(KeyCode::Mouse0) && code <= int(KeyCode::Mouse2)) {
    return (f.mouseButtons >> (code - int(KeyCode::Mouse0))) & 1;
  }
  if (code >= int(KeyCode::JoystickButton0) && code <= int(KeyCode::JoystickButton19)) {
    return (f.controllerButtons >> (code - int(KeyCode::JoystickButton0))) & 1;
  }
  return f.Holds(key);
}

// Values outside the zone are not rescaled: 0.18 gives 0 but 0.2 stays 0.2. The clamp also catches
// a full negative stick, as -32768 / 32767 lies just below -1.
float DeadZoned(float v) { return std::fabs(v) < kDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f); }

// One named button and the inputs that hold it; any one of them is enough. Unused key slots are
// None.
struct ButtonBinding {
  const char* name;
  KeyCode keys[3];
  int controllerButton;  // -1 none
};
constexpr ButtonBinding kButtons[] = {
    {"Submit", {KeyCode::Return, KeyCode::Space, KeyCode::None}, int(ControllerButton::A)},
    {"Cancel", {KeyCode::Escape, KeyCode::None, KeyCode::None}, int(ControllerButton::B)},
    {"Jump", {KeyCode::Space, KeyCode::None, KeyCode::None}, int(ControllerButton::Y)},
    {"Fire1", {KeyCode::LeftControl, KeyCode::Mouse0, KeyCode::None}, int(ControllerButton::A)},
    {"Fire2", {KeyCode::LeftAlt, KeyCode::Mouse1, KeyCode::None}, int(ControllerButton::B)},
};

// Names match exactly, case included, and an unknown name reads as not held.
bool ButtonHeld(const InputFrame& f, const std::string& name) {
  for (auto& b : kButtons) {
    if (name != b.name) continue;
    for (KeyCode k : b.keys) {
      if (k != KeyCode::None && HeldIn(f, k)) return true;
    }
    // The sign test comes first because shifting by -1 is undefined.
    return b.controllerButton >= 0 && ((f.controllerButtons >> b.controllerButton) & 1);
  }
  return false;
}
}  // namespace

InputSystem::InputSystem(World& world) : world_(world) {}
InputSystem::~InputSystem() = default;

// Destroys the previous source. What it held is still in current_, so keys the new source does not
// hold read as released after the next poll. Null is accepted and means no input.
void InputSystem::SetSource(std::unique_ptr<InputSource> source) { source_ = std::move(source); }

// The new recorder is built before the old one is replaced, so if its constructor throws, a
// running recording carries on.
void InputSystem::StartRecording(const std::string& path) { recorder_ = std::make_unique<InputRecorder>(path); }

void InputSystem::StopRecording() {
  if (recorder_) recorder_->Flush();
  recorder_.reset();
}

void InputSystem::Shutdown() { StopRecording(); }

void InputSystem::PollInput() {
  // The old frame has to be saved before polling, since every Down and Up getter compares the two.
  previous_ = std::move(current_);
  current_ = InputFrame{};
  if (source_) source_->Poll(current_);
  // Applied after Poll, which may overwrite the whole frame, and before Write, so the recording
  // holds the measured time. It is used once; without a new value the source's own deltaTime
  // stands.
  if (pendingDeltaTime_) {
    current_.deltaTime = *pendingDeltaTime_;
    pendingDeltaTime_.reset();
  }
  if (recorder_) recorder_->Write(current_);

  // The clock has not advanced yet: the last frame's time is the best guess
  // of this one's, and the first frame assumes the headless step.
  float dt = world_.time().unscaledDeltaTime;
  if (dt <= 0) dt = 1.0f / 60.0f;
  // Has to run before the touchBegan test below, which reads the phases it sets.
  DeriveTouches(dt);
  UpdateAxes(dt);
  // A touch wins over a mouse press in the same frame: touch screens also report their touches as the mouse.
  const bool touchBegan =
      std::any_of(touches_.begin(), touches_.end(),
                  [](const Touch& t) { return t.phase == TouchPhase::Began && t.fingerId != kMouseFingerId; });
  const bool otherPress = std::any_of(current_.keysHeld.begin(), current_.keysHeld.end(),
                                      [this](KeyCode k) { return !previous_.Holds(k); }) ||
                          (current_.mouseButtons & ~previous_.mouseButtons) ||
                          (current_.controllerButtons & ~previous_.controllerButtons);
  if (touchBegan) {
    lastPressWasTouch_ = true;
  } else if (otherPress) {
    // A frame without a new press leaves the flag as it was, so holding or releasing something
    // does not change it.
    lastPressWasTouch_ = false;
  }

  // inputString_ covers this frame only, while composition_ lasts across frames until committed
  // text clears it or another composition event replaces it.
  inputString_.clear();
  for (auto& t : current_.text) {
    if (t.kind == TextInputEvent::Kind::Text) {
      inputString_ += t.text;
      composition_.clear();
    } else {
      composition_ = t.text;
    }
  }
  // Listeners run after both strings are complete, so one that reads them sees the whole frame's
  // text.
  for (auto& t : current_.text) textEvent().Invoke(t);
  if (current_.quit) world_.RequestQuit();
}

// Matches this frame's raw touches with the last frame's by finger id to assign phases. A finger
// present in both is Moved or Stationary, a new one Began, a missing one Ended; a canceled raw
// touch is Canceled either way.
void InputSystem::DeriveTouches(float dt) {
  previousTouches_ = std::move(touches_);
  touches_.clear();
  // Finished touches are skipped, so a finger id reused right after an Ended counts as a new touch
  // and gets Began. The returned pointer stays valid while touches_ grows because it points into
  // the separate previousTouches_.
  auto previousOf = [&](int id) -> const Touch* {
    for (auto& t : previousTouches_) {
      if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    }
    return nullptr;
  };
  auto emit = [&](int id, Vector2 pos, bool canceled) {
    Touch t;
    t.fingerId = id;
    t.position = pos;
    t.deltaTime = dt;
    if (const Touch* before = previousOf(id)) {
      t.deltaPosition = pos - before->position;
      t.phase = canceled ? TouchPhase::Canceled
                         : (t.deltaPosition != Vector2(0) ? TouchPhase::Moved : TouchPhase::Stationary);
    } else {
      t.phase = canceled ? TouchPhase::Canceled : TouchPhase::Began;
    }
    touches_.push_back(t);
  };
  // Touches keep the order in which they went down: survivors first, in their old order.
  for (auto& before : previousTouches_) {
    if (before.phase == TouchPhase::Ended || before.phase == TouchPhase::Canceled) continue;
    // The simulated finger has no raw touch, so without this skip it would be ended here every
    // frame and emitted again below.
    if (before.fingerId == kMouseFingerId) continue;
    auto it = std::find_if(current_.touches.begin(), current_.touches.end(),
                           [&](const RawTouch& r) { return r.fingerId == before.fingerId; });
    if (it == current_.touches.end()) {
      // A lifted finger reports no position of its own, so Ended repeats the last known one with
      // no movement.
      Touch ended = before;
      ended.phase = TouchPhase::Ended;
      ended.deltaPosition = Vector2(0);
      ended.deltaTime = dt;
      touches_.push_back(ended);
    } else {
      emit(it->fingerId, it->position, it->canceled);
    }
  }
  // Fingers handled above are found by previousOf and skipped, which keeps each from being emitted
  // twice.
  for (auto& raw : current_.touches) {
    if (!previousOf(raw.fingerId)) emit(raw.fingerId, raw.position, raw.canceled);
  }
  if (g_simulateMouseWithTouches) {
    const bool down = current_.mouseButtons & 1;
    if (down) {
      emit(kMouseFingerId, current_.mousePosition, false);
    } else if (mouseTouchDown_) {
      // Emitted on the one frame after the button goes up; mouseTouchDown_ is false from then on.
      Touch ended;
      ended.fingerId = kMouseFingerId;
      ended.position = current_.mousePosition;
      ended.deltaTime = dt;
      ended.phase = TouchPhase::Ended;
      touches_.push_back(ended);
    }
    mouseTouchDown_ = down;
  } else {
    mouseTouchDown_ = false;
  }
}

// Opposite keys cancel: A and D together give 1 - 1 = 0. Two keys for the same direction still
// count as 1.
float InputSystem::KeyboardRaw(const std::string& name) const {
  auto pair = [&](KeyCode negA, KeyCode negB, KeyCode posA, KeyCode posB) {
    float v = 0;
    if (HeldIn(current_, posA) || HeldIn(current_, posB)) v += 1;
    if (HeldIn(current_, negA) || HeldIn(current_, negB)) v -= 1;
    return v;
  };
  if (name == "Horizontal") return pair(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
  if (name == "Vertical") return pair(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
  return 0;
}

float InputSystem::ControllerRaw(const std::string& name) const {
  const auto& a = current_.controllerAxes;
  const std::uint32_t b = current_.controllerButtons;
  auto button = [&](ControllerButton c) { return ((b >> int(c)) & 1) ? 1.0f : 0.0f; };
  if (name == "Horizontal") {
    float pad = button(ControllerButton::DPadRight) - button(ControllerButton::DPadLeft);
    // The D-pad overrides the stick; pressing left and right together gives 0 and lets the stick
    // through.
    return pad != 0 ? pad : DeadZoned(a[size_t(ControllerAxis::LeftX)]);
  }
  if (name == "Vertical") {
    float pad = button(ControllerButton::DPadUp) - button(ControllerButton::DPadDown);
    if (pad != 0) return pad;
    // Negated because the stick reports down as positive, while up is positive here.
    float stick = -DeadZoned(a[size_t(ControllerAxis::LeftY)]);
    float triggers = a[size_t(ControllerAxis::TriggerRight)] - a[size_t(ControllerAxis::TriggerLeft)];
    if (std::fabs(triggers) < 0.05f) triggers = 0;
    // The stronger of triggers and stick wins, the stick on a tie. With right trigger 0.8, left
    // 0.1 and stick 0.5, the triggers give 0.7 and win.
    return std::fabs(triggers) > std::fabs(stick) ? std::clamp(triggers, -1.0f, 1.0f) : stick;
  }
  return 0;
}

// Eases the keyboard axes towards their raw targets. With 0.6 held to the right and the left key
// pressed, the value restarts at 0 and becomes -0.05 after a 1/60 s frame. Controller axes are not
// smoothed.
void InputSystem::UpdateAxes(float dt) {
  auto step = [dt](float value, float target) {
    if (target != 0) {
      // Snap: reversing starts from zero instead of easing through it.
      if (value != 0 && (value > 0) != (target > 0)) value = 0;
      return Mathf::MoveTowards(value, target, kSensitivity * dt);
    }
    return Mathf::MoveTowards(value, 0, kGravity * dt);
  };
  horizontal_ = step(horizontal_, KeyboardRaw("Horizontal"));
  vertical_ = step(vertical_, KeyboardRaw("Vertical"));
}

float InputSystem::GetAxis(const std::string& name) const {
  if (name == "Mouse X") return (current_.mousePosition.x - previous_.mousePosition.x) * 0.1f;
  if (name == "Mouse Y") return (current_.mousePosition.y - previous_.mousePosition.y) * 0.1f;
  if (name == "Mouse ScrollWheel") return current_.mouseScroll.y * 0.1f;
  float keyboard = name == "Horizontal" ? horizontal_ : name == "Vertical" ? vertical_ : 0;
  float pad = ControllerRaw(name);
  // The larger magnitude wins, so a resting stick does not mute the keyboard. Unknown names end up
  // as 0 on both sides.
  return std::fabs(pad) > std::fabs(keyboard) ? pad : keyboard;
}

float InputSystem::GetAxisRaw(const std::string& name) const {
  if (name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel") return GetAxis(name);
  float keyboard = KeyboardRaw(name);
  // Unlike GetAxis, a pressed key beats the controller whatever the stick's size.
  return keyboard != 0 ? keyboard : ControllerRaw(name);
}

bool InputSystem::GetKey(KeyCode key) const { return HeldIn(current_, key); }
bool InputSystem::GetKeyDown(KeyCode key) const { return HeldIn(current_, key) && !HeldIn(previous_, key); }
bool InputSystem::GetKeyUp(KeyCode key) const { return !HeldIn(current_, key) && HeldIn(previous_, key); }

// Counts keys, mouse buttons and touches, but not controller buttons, which PollInput does count
// as a press.
bool InputSystem::anyKeyDown() const {
  for (KeyCode k : current_.keysHeld) {
    if (!previous_.Holds(k)) return true;
  }
  if (current_.mouseButtons & ~previous_.mouseButtons) return true;
  for (auto& t : touches_) {
    if (t.phase == TouchPhase::Began) return true;
  }
  return false;
}

bool InputSystem::GetMouseButtonDown(int button) const {
  // GetMouseButton checks the range first, so an index outside 0..7 never reaches the shift.
  return GetMouseButton(button) && !((previous_.mouseButtons >> button) & 1);
}
bool InputSystem::GetMouseButtonUp(int button) const {
  // Needs its own range check, because a bad index makes !GetMouseButton true.
  return button >= 0 && button < 8 && !GetMouseButton(button) && ((previous_.mouseButtons >> button) & 1);
}

bool InputSystem::GetButton(const std::string& name) const { return ButtonHeld(current_, name); }
// Edges belong to the name, not the key: with Space already holding Submit, pressing Return gives
// no second Down.
bool InputSystem::GetButtonDown(const std::string& name) const {
  return ButtonHeld(current_, name) && !ButtonHeld(previous_, name);
}
bool InputSystem::GetButtonUp(const std::string& name) const {
  return !ButtonHeld(current_, name) && ButtonHeld(previous_, name);
}

// --- Input:: ------------------------------------------------------------------

namespace {
// Looked up on every call, so a change of the current world takes effect at once.
InputSystem* sys() {
  World* w = World::Current();
  return w ? w->GetSystem<InputSystem>() : nullptr;
}
// Gives the functions that return a reference something that outlives the call.
const std::string& emptyString() {
  static const std::string s;
  return s;
}
}  // namespace

namespace Input {
bool GetKey(KeyCode key) { return sys() && sys()->GetKey(key); }
bool GetKeyDown(KeyCode key) { return sys() && sys()->GetKeyDown(key); }
bool GetKeyUp(KeyCode key) { return sys() && sys()->GetKeyUp(key); }
bool anyKey() { return sys() && sys()->anyKey(); }
bool anyKeyDown() { return sys() && sys()->anyKeyDown(); }
bool GetMouseButton(int button) { return sys() && sys()->GetMouseButton(button); }
bool GetMouseButtonDown(int button) { return sys() && sys()->GetMouseButtonDown(button); }
bool GetMouseButtonUp(int button) { return sys() && sys()->GetMouseButtonUp(button); }
Vector3 mousePosition() { return sys() ? Vector3(sys()->mousePosition(), 0) : Vector3(0); }
Vector2 mouseScrollDelta() { return sys() ? sys()->mouseScroll() : Vector2(0); }
bool mousePresent() { return true; }
int touchCount() { return sys() ? int(sys()->touches().size()) : 0; }
Touch GetTouch(int index) {
  const auto& t = touches();
  // An index out of range yields a default Touch instead of failing.
  if (index < 0 || size_t(index) >= t.size()) return Touch{};
  return t[size_t(index)];
}
// The vector is refilled by the next poll; copy what has to last longer.
const std::vector<Touch>& touches() {
  static const std::vector<Touch> none;
  return sys() ? sys()->touches() : none;
}
bool touchSupported() { return true; }
bool lastPressWasTouch() { return sys() && sys()->lastPressWasTouch(); }
bool simulateMouseWithTouches() { return g_simulateMouseWithTouches; }
void SetSimulateMouseWithTouches(bool value) { g_simulateMouseWithTouches = value; }
float GetAxis(const std::string& name) { return sys() ? sys()->GetAxis(name) : 0; }
float GetAxisRaw(const std::string& name) { return sys() ? sys()->GetAxisRaw(name) : 0; }
bool GetButton(const std::string& name) { return sys() && sys()->GetButton(name); }
bool GetButtonDown(const std::string& name) { return sys() && sys()->GetButtonDown(name); }
bool GetButtonUp(const std::string& name) { return sys() && sys()->GetButtonUp(name); }
bool GetControllerButton(ControllerButton button) { return sys() && sys()->GetControllerButton(button); }
bool GetControllerButtonDown(ControllerButton button) { return sys() && sys()->GetControllerButtonDown(button); }
float GetControllerAxis(ControllerAxis axis) { return sys() ? sys()->GetControllerAxis(axis) : 0; }
const std::string& inputString() { return sys() ? sys()->inputString() : emptyString(); }
const std::string& compositionString() { return sys() ? sys()->compositionString() : emptyString(); }
void StartTextInput() {
  // The source is checked too, since a headless world or TakeSource leaves none.
  if (sys() && sys()->source()) sys()->source()->SetTextInputActive(true);
}
void StopTextInput() {
  if (sys() && sys()->source()) sys()->source()->SetTextInputActive(false);
}
// y counts up from the bottom of the window; SdlInputSource flips it for SDL.
void SetTextInputRect(int x, int y, int width, int height) {
  if (sys() && sys()->source()) sys()->source()->SetTextInputRect(x, y, width, height);
}
Event<const TextInputEvent&>& onTextInput() { return textEvent(); }
}  // namespace Input

}  // namespace vexo
