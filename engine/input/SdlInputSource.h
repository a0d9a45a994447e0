#pragma once
// Input from SDL: keyboard, mouse, touch, game controllers and text (IME).
// Polls every pending SDL event; window events are handed to `onEvent`
// first (the renderer resizes and toggles full screen there). SDL video must
// be initialised by whoever owns the window.
//
// A key, button or finger that goes down and up between two polls (a quick
// tap, `xdotool key`) is held in the frame of the press and let go in the
// next one, so the game sees both edges. A key or button pressed again in the
// poll that lets it go would look held through both frames and its second
// press would be lost: the new press (and what follows it) waits one poll.
#include <SDL.h>

#include <functional>
#include <map>

#include "engine/input/InputSource.h"

namespace vexo {

class SdlInputSource : public InputSource {
 public:
  SdlInputSource();
  ~SdlInputSource() override;

  void SetWindow(SDL_Window* window) { window_ = window; }
  void Poll(InputFrame& frame) override;
  void SetTextInputActive(bool active) override;
  void SetTextInputRect(int x, int y, int w, int h) override;

  // Sees every SDL event before input handles it.
  std::function<void(const SDL_Event&)> onEvent;

  static KeyCode FromSdl(SDL_Keycode key);

 private:
  // A key or mouse-button edge; `button` is a mouse-button mask (0 for a key).
  struct Edge {
    KeyCode key = KeyCode::None;
    std::uint8_t button = 0;
    bool down = false;
    Vector2 position{0};
  };
  void Apply(const Edge& edge);
  bool WaitsForNextPoll(const Edge& edge) const;

  int WindowHeight() const;
  Vector2 WindowSize() const;

  SDL_Window* window_ = nullptr;
  InputFrame state_;
  std::map<SDL_FingerID, int> fingers_;  // SDL finger -> our small finger ids
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  std::vector<int> canceled_;
  // Pressed since the last poll, and released before it ended: let go next poll.
  InputFrame pressedThisPoll_;
  std::vector<KeyCode> releaseKeysNext_;
  std::uint8_t releaseButtonsNext_ = 0;
  std::vector<int> liftFingersNext_;
  // Let go in this poll (a tap's release included), and the edges kept for the next poll.
  std::vector<KeyCode> releasedThisPoll_;
  std::uint8_t buttonsReleasedThisPoll_ = 0;
  std::vector<Edge> nextPoll_;
};

}  // namespace vexo
