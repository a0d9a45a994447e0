#pragma once
// Input from SDL: keyboard, mouse, touch, game controllers and text (IME).
// Polls every pending SDL event; window events are handed to `onEvent`
// first (the renderer resizes and toggles full screen there). SDL video must
// be initialised by whoever owns the window.
//
// A key, button or finger that goes down and up between two polls (a quick
// tap, `xdotool key`) is held in the frame of the press and let go in the
// next one, so the game sees both edges.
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
};

}  // namespace vexo
