#pragma once
// Where raw input frames come from: a device (SdlInputSource), a test script
// (ScriptedInput) or a recording (InputReplay). InputRecorder writes what a
// source produced, one line per frame.
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputFrame.h"

namespace vexo {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Fills the raw state for the frame about to run.
  virtual void Poll(InputFrame& frame) = 0;
  // Text input switched on or off by the UI (IME windows); devices only.
  virtual void SetTextInputActive(bool /*active*/) {}
  virtual void SetTextInputRect(int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
};

// Input for tests: change the held state between frames, or queue whole frames.
// A queued frame is used once; otherwise the current state repeats every frame.
class ScriptedInput : public InputSource {
 public:
  void Poll(InputFrame& frame) override;

  void Press(KeyCode key) { state_.Hold(key); }
  void Release(KeyCode key) { state_.Release(key); }
  void SetMouse(Vector2 position, std::uint8_t buttons) {
    state_.mousePosition = position;
    state_.mouseButtons = buttons;
  }
  // Puts a finger down or moves it.
  void SetTouch(int fingerId, Vector2 position);
  void LiftTouch(int fingerId);
  void CancelTouch(int fingerId);
  void SetControllerAxis(ControllerAxis axis, float value) { state_.controllerAxes[size_t(axis)] = value; }
  void SetControllerButton(ControllerButton button, bool held);
  void TypeText(const std::string& text) { pendingText_.push_back({TextInputEvent::Kind::Text, text, 0, 0}); }
  void Compose(const std::string& text, int start, int length) {
    pendingText_.push_back({TextInputEvent::Kind::Composition, text, start, length});
  }
  void RequestQuit() { quitNext_ = true; }
  void Queue(InputFrame frame) { queued_.push_back(std::move(frame)); }
  InputFrame& state() { return state_; }

 private:
  InputFrame state_;
  std::vector<int> canceledNext_;
  std::vector<TextInputEvent> pendingText_;
  std::deque<InputFrame> queued_;
  bool quitNext_ = false;
};

// Plays back a recording; after its last line nothing is held.
class InputReplay : public InputSource {
 public:
  // Throws std::runtime_error when the file cannot be read or a line is malformed.
  explicit InputReplay(const std::string& path);
  void Poll(InputFrame& frame) override;
  bool finished() const { return next_ >= frames_.size(); }
  size_t frameCount() const { return frames_.size(); }
  // The real frame time recorded for the frame about to be polled (0 when none).
  double NextDeltaTime() const { return finished() ? 0 : frames_[next_].deltaTime; }

 private:
  std::vector<InputFrame> frames_;
  size_t next_ = 0;
};

class InputRecorder {
 public:
  // Throws std::runtime_error when the file cannot be created.
  explicit InputRecorder(const std::string& path);
  void Write(const InputFrame& frame);
  void Flush() { out_.flush(); }

 private:
  std::ofstream out_;
};

inline constexpr const char* kInputRecordingHeader = R"({"format":"vexo-input/1"})";

}  // namespace vexo
