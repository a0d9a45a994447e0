#pragma once
// The world's input service: polls its source at the start of each frame,
// optionally records what it read, and derives the per-frame view that
// Input:: serves. Without a source (headless, no script) nothing is held.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputSource.h"
#include "engine/scene/World.h"

namespace vexo {

class InputSystem : public WorldSystem {
 public:
  explicit InputSystem(World& world);
  ~InputSystem() override;

  void SetSource(std::unique_ptr<InputSource> source);
  InputSource* source() const { return source_.get(); }
  // Hands the current source over (to wrap it in another); none is left.
  std::unique_ptr<InputSource> TakeSource() { return std::move(source_); }
  // Writes every polled frame to `path` (throws std::runtime_error when it cannot).
  void StartRecording(const std::string& path);
  void StopRecording();
  // Real time of the frame about to run as the window loop measured it; the
  // recorder stores it so a replay can run at the same pace.
  void SetFrameDeltaTime(double seconds) { pendingDeltaTime_ = seconds; }

  void PollInput() override;
  void Shutdown() override;

  // --- the frame's state (Input:: reads these)
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const { return !current_.keysHeld.empty() || current_.mouseButtons || !touches_.empty(); }
  bool anyKeyDown() const;
  // Whether the player's last press was a touch rather than a key, a mouse button or a
  // controller; before any press, whether the platform is a touch device.
  bool lastPressWasTouch() const { return lastPressWasTouch_; }
  bool GetMouseButton(int button) const { return button >= 0 && button < 8 && (current_.mouseButtons >> button) & 1; }
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vector2 mousePosition() const { return current_.mousePosition; }
  Vector2 mouseScroll() const { return current_.mouseScroll; }
  const std::vector<Touch>& touches() const { return touches_; }
  float GetAxis(const std::string& name) const;
  float GetAxisRaw(const std::string& name) const;
  bool GetButton(const std::string& name) const;
  bool GetButtonDown(const std::string& name) const;
  bool GetButtonUp(const std::string& name) const;
  bool GetControllerButton(ControllerButton b) const { return (current_.controllerButtons >> int(b)) & 1; }
  bool GetControllerButtonDown(ControllerButton b) const {
    return GetControllerButton(b) && !((previous_.controllerButtons >> int(b)) & 1);
  }
  float GetControllerAxis(ControllerAxis a) const { return current_.controllerAxes[size_t(a)]; }
  const std::string& inputString() const { return inputString_; }
  const std::string& compositionString() const { return composition_; }
  const InputFrame& rawFrame() const { return current_; }

 private:
#if defined(__ANDROID__) || defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
  bool lastPressWasTouch_ = true;
#else
  bool lastPressWasTouch_ = false;
#endif
  struct AxisState {
    float value = 0;
  };
  void DeriveTouches(float dt);
  void UpdateAxes(float dt);
  float KeyboardRaw(const std::string& name) const;
  float ControllerRaw(const std::string& name) const;

  World& world_;
  std::unique_ptr<InputSource> source_;
  std::unique_ptr<InputRecorder> recorder_;
  InputFrame current_;
  InputFrame previous_;
  std::vector<Touch> touches_;
  std::vector<Touch> previousTouches_;
  bool mouseTouchDown_ = false;
  Vector2 previousMouse_{0};
  float horizontal_ = 0;
  float vertical_ = 0;
  std::string inputString_;
  std::string composition_;
  std::optional<double> pendingDeltaTime_;
};

}  // namespace vexo
