#pragma once
// One frame of raw input as a device (or a script, or a recording) reports
// it: what is held and where the pointers are. Edges, touch phases and
// smoothed axes are worked out from consecutive frames by the InputSystem,
// so replaying the same raw frames reproduces a run exactly.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace vexo {

struct RawTouch {
  int fingerId = 0;
  Vector2 position{0};  // pixels, origin bottom-left
  bool canceled = false;  // the system took the touch away (reported once as Canceled)
  bool operator==(const RawTouch&) const = default;
};

// Text typed or being composed by an input method, for the UI's text fields.
struct TextInputEvent {
  enum class Kind { Text, Composition };
  Kind kind = Kind::Text;
  std::string text;  // UTF-8
  int start = 0;     // composition cursor
  int length = 0;    // composition selection length
  bool operator==(const TextInputEvent&) const = default;
};

struct InputFrame {
  std::vector<KeyCode> keysHeld;  // kept sorted and unique
  Vector2 mousePosition{0};       // pixels, origin bottom-left
  std::uint8_t mouseButtons = 0;  // bit 0 left, 1 right, 2 middle
  Vector2 mouseScroll{0};
  std::vector<RawTouch> touches;
  std::array<float, size_t(ControllerAxis::Count)> controllerAxes{};
  std::uint32_t controllerButtons = 0;  // bit per ControllerButton
  std::vector<TextInputEvent> text;
  bool quit = false;        // the window was closed
  double deltaTime = 0;     // real frame time when recorded by the window loop, else 0

  void Hold(KeyCode key);
  void Release(KeyCode key);
  bool Holds(KeyCode key) const;
  bool operator==(const InputFrame&) const = default;
};

// One line of a recording (JSON without newlines) and back; nullopt on a malformed line.
std::string EncodeInputFrame(const InputFrame& frame);
std::optional<InputFrame> DecodeInputFrame(const std::string& line);

}  // namespace vexo
