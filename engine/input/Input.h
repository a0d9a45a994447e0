#pragma once
// Input of the current world, read by game code during the frame. It is
// sampled once at the start of every frame (World's PollInput), so every
// read in a frame sees the same state and edges (GetKeyDown, touch Began,
// ...) are true for exactly one frame. Positions are in pixels with the
// origin at the bottom-left of the window, y up.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/input/InputFrame.h"
#include "engine/input/KeyCode.h"

namespace vexo {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
VEXO_ENUM(TouchPhase, {TouchPhase::Began, "Began"}, {TouchPhase::Moved, "Moved"},
          {TouchPhase::Stationary, "Stationary"}, {TouchPhase::Ended, "Ended"}, {TouchPhase::Canceled, "Canceled"})

struct Touch {
  int fingerId = 0;
  Vector2 position{0};
  Vector2 deltaPosition{0};
  float deltaTime = 0;
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

namespace Input {
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
bool anyKey();
bool anyKeyDown();

// 0 left, 1 right, 2 middle.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vector3 mousePosition();
Vector2 mouseScrollDelta();
bool mousePresent();

// Touches in the order they went down. With simulateMouseWithTouches the held
// left mouse button is reported as one more touch (fingerId 100).
int touchCount();
Touch GetTouch(int index);
const std::vector<Touch>& touches();
bool touchSupported();
// The last press came from a touch screen (before any: the platform is a touch device),
// so prompts should say "touch" rather than "press a key".
bool lastPressWasTouch();
bool simulateMouseWithTouches();
void SetSimulateMouseWithTouches(bool value);

// "Horizontal", "Vertical": keyboard (arrows, WASD) smoothed by gravity and
// sensitivity, or the controller's left stick (triggers also drive
// "Vertical"); "Mouse X", "Mouse Y": pointer motion. Unknown names read 0.
float GetAxis(const std::string& name);
float GetAxisRaw(const std::string& name);
// "Submit", "Cancel", "Jump", "Fire1": keys and controller buttons together.
bool GetButton(const std::string& name);
bool GetButtonDown(const std::string& name);
bool GetButtonUp(const std::string& name);
bool GetControllerButton(ControllerButton button);
bool GetControllerButtonDown(ControllerButton button);
float GetControllerAxis(ControllerAxis axis);

// Characters typed this frame (UTF-8) and the input method's pending composition.
const std::string& inputString();
const std::string& compositionString();
// Switches text entry (and the IME) on or off; the rectangle places the IME window.
void StartTextInput();
void StopTextInput();
void SetTextInputRect(int x, int y, int width, int height);
// Raised during the input poll for every text or composition event, before any Update.
Event<const TextInputEvent&>& onTextInput();
}  // namespace Input

}  // namespace vexo
