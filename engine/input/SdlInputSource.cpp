/*
 * Drains the SDL event queue into one InputFrame per Poll. state_ carries what is held from poll
 * to poll, while text, quit and scroll start afresh each time. Since consumers see only whole
 * frames, a press and release inside one poll would vanish; Apply therefore delays the release to
 * the next poll, and WaitsForNextPoll holds back a new press until the release has been shown.
 * Poll first settles what the last one postponed, then reads new events, samples the controller
 * and copies state_ out.
 */
#include "engine/input/SdlInputSource.h"

#include <algorithm>
#include <utility>

namespace vexo {

// The controller subsystem is started only if nobody has done so yet.
SdlInputSource::SdlInputSource() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // SDL starts with text input on; the UI switches it on for its text fields.
  SDL_StopTextInput();
}

// Closing the controllers needs SDL still running, so this object has to go before SDL_Quit.
SdlInputSource::~SdlInputSource() {
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
}

KeyCode SdlInputSource::FromSdl(SDL_Keycode key) {
  // SDL uses the ASCII codes of lower-case letters and digits, as KeyCode does ('a' is 97 in
  // both), so the value carries over.
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return KeyCode(int(key));
  switch (key) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME:
    case SDLK_AC_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_MENU:
    case SDLK_APPLICATION: return KeyCode::Menu;
    default: break;
  }
  // F1 to F12 are consecutive in both numberings: F3 becomes 282 + 2 = 284.
  if (key >= SDLK_F1 && key <= SDLK_F12) return KeyCode(int(KeyCode::F1) + int(key - SDLK_F1));
  return KeyCode::None;
}

// Without a window the size is taken as 1280 by 720, so positions can still be computed.
Vector2 SdlInputSource::WindowSize() const {
  int w = 1280, h = 720;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {float(w), float(h)};
}
int SdlInputSource::WindowHeight() const { return int(WindowSize().y); }

void SdlInputSource::Poll(InputFrame& frame) {
  std::vector<TextInputEvent> text;
  bool quit = false;
  state_.mouseScroll = Vector2(0);
  // These touches were reported as canceled in the last frame; removing them now makes that happen
  // once.
  for (int id : canceled_) {
    std::erase_if(state_.touches, [&](const RawTouch& t) { return t.fingerId == id; });
  }
  canceled_.clear();
  // Copied before the lists are cleared: these keys and buttons come up in this frame, so a new
  // press of one has to wait for the next.
  releasedThisPoll_ = releaseKeysNext_;
  buttonsReleasedThisPoll_ = releaseButtonsNext_;
  for (KeyCode k : releaseKeysNext_) state_.Release(k);
  state_.mouseButtons &= std::uint8_t(~releaseButtonsNext_);
  for (int id : liftFingersNext_) {
    std::erase_if(state_.touches, [&](const RawTouch& t) { return t.fingerId == id; });
  }
  releaseKeysNext_.clear();
  releaseButtonsNext_ = 0;
  liftFingersNext_.clear();
  // Has to be empty before the kept edges are applied, because Apply notes each press in it.
  pressedThisPoll_ = InputFrame{};
  // Edges kept back by the last poll come first, in the order they happened.
  for (const Edge& edge : std::exchange(nextPoll_, {})) Apply(edge);

  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Sees every event before it is handled, including those ignored below.
    if (onEvent) onEvent(e);
    switch (e.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        KeyCode k = FromSdl(e.key.keysym.sym);
        if (k == KeyCode::None) break;
        Apply({k, 0, e.type == SDL_KEYDOWN, {}});
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches come as touches
        // SDL counts y from the top. In a window 720 high, y = 0 becomes 719 and y = 719 becomes
        // 0.
        state_.mousePosition = {float(e.motion.x), float(WindowHeight() - 1 - e.motion.y)};
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int bit = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        // Other mouse buttons have no bit in the frame and are dropped.
        if (bit < 0) break;
        // The edge carries its own position, so a click that is held back still lands where it was
        // made.
        Apply({KeyCode::None, std::uint8_t(1u << bit), e.type == SDL_MOUSEBUTTONDOWN,
               {float(e.button.x), float(WindowHeight() - 1 - e.button.y)}});
        break;
      }
      case SDL_MOUSEWHEEL:
        // Summed, as several wheel events can arrive in one poll.
        state_.mouseScroll += Vector2(float(e.wheel.x), float(e.wheel.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        Vector2 size = WindowSize();
        // Finger coordinates are fractions of the window: y = 0.25 at height 720 becomes 0.75 *
        // 720 = 540.
        Vector2 pos{e.tfinger.x * size.x, (1.0f - e.tfinger.y) * size.y};
        auto it = fingers_.find(e.tfinger.fingerId);
        // Motion of an unknown finger starts a new touch, which happens when a finger stays down
        // through a focus loss. A lift of an unknown finger is ignored.
        if (e.type == SDL_FINGERDOWN || it == fingers_.end()) {
          if (e.type == SDL_FINGERUP) break;
          int id = 0;
          // A finger lifted in this poll keeps its id until the next one.
          auto taken = [&](int candidate) {
            // Both lists are searched because a tapped or canceled touch stays in state_.touches
            // after leaving fingers_.
            return std::any_of(fingers_.begin(), fingers_.end(), [&](auto& p) { return p.second == candidate; }) ||
                   std::any_of(state_.touches.begin(), state_.touches.end(),
                               [&](const RawTouch& t) { return t.fingerId == candidate; });
          };
          while (taken(id)) ++id;
          it = fingers_.emplace(e.tfinger.fingerId, id).first;
          state_.touches.push_back({id, pos, false});
          pressedThisPoll_.touches.push_back({id, pos, false});
        }
        const int id = it->second;
        if (e.type == SDL_FINGERUP) {
          const bool tapped = std::any_of(pressedThisPoll_.touches.begin(), pressedThisPoll_.touches.end(),
                                          [&](const RawTouch& t) { return t.fingerId == id; });
          // A finger that went down in this same poll stays for one frame, or the tap would never
          // be seen.
          if (tapped) {
            liftFingersNext_.push_back(id);
          } else {
            std::erase_if(state_.touches, [&](const RawTouch& t) { return t.fingerId == id; });
          }
          fingers_.erase(it);
        } else {
          for (auto& t : state_.touches) {
            if (t.fingerId == id) t.position = pos;
          }
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          // Keyed by instance id because the added event carries a device index, while the removed
          // event carries the instance id.
          controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = controllers_.find(e.cdevice.which);
        if (it != controllers_.end()) {
          SDL_GameControllerClose(it->second);
          controllers_.erase(it);
        }
        break;
      }
      case SDL_TEXTINPUT: text.push_back({TextInputEvent::Kind::Text, e.text.text, 0, 0}); break;
      case SDL_TEXTEDITING:
        text.push_back({TextInputEvent::Kind::Composition, e.edit.text, e.edit.start, e.edit.length});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // Keys released while unfocused never reach us: drop what is held.
          state_.keysHeld.clear();
          state_.mouseButtons = 0;
          // A press still waiting here would hold its key with no release to follow.
          nextPoll_.clear();
          for (auto& t : state_.touches) {
            // The touches stay in state_ for this frame so the cancellation is seen; the next Poll
            // removes them.
            t.canceled = true;
            canceled_.push_back(t.fingerId);
          }
          fingers_.clear();
        }
        break;
      default: break;
    }
  }

  // Controllers are sampled, not tracked through events, and only the first entry of controllers_
  // is read. With none connected, everything stays zero.
  state_.controllerButtons = 0;
  state_.controllerAxes.fill(0);
  if (!controllers_.empty()) {
    SDL_GameController* c = controllers_.begin()->second;
    for (int a = 0; a < int(ControllerAxis::Count); ++a) {
      state_.controllerAxes[size_t(a)] = float(SDL_GameControllerGetAxis(c, SDL_GameControllerAxis(a))) / 32767.0f;
    }
    // The limit of 32 is the width of the button mask.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b) {
      if (SDL_GameControllerGetButton(c, SDL_GameControllerButton(b))) state_.controllerButtons |= 1u << b;
    }
  }
  // Overwrites the whole frame, so text and quit, which are kept outside state_, are set
  // afterwards.
  frame = state_;
  frame.text = std::move(text);
  frame.quit = quit;
}

// Tells whether an edge must be kept for a later poll so that each change gets a frame of its own.
// Down, up, down, up of one key in a single poll comes out as four frames: held, released, held,
// released.
bool SdlInputSource::WaitsForNextPoll(const Edge& edge) const {
  // Once one edge of a key waits, the ones after it wait too, in order.
  for (const Edge& waiting : nextPoll_) {
    // Key edges have button 0 and button edges have key None, so comparing both fields identifies
    // the input.
    if (waiting.key == edge.key && waiting.button == edge.button) return true;
  }
  // A release with nothing queued before it is never held back here; Apply decides when it takes
  // effect.
  if (!edge.down) return false;
  if (edge.button) return ((buttonsReleasedThisPoll_ | releaseButtonsNext_) & edge.button) != 0;
  return std::find(releasedThisPoll_.begin(), releasedThisPoll_.end(), edge.key) != releasedThisPoll_.end() ||
         std::find(releaseKeysNext_.begin(), releaseKeysNext_.end(), edge.key) != releaseKeysNext_.end();
}

void SdlInputSource::Apply(const Edge& edge) {
  if (WaitsForNextPoll(edge)) {
    // Poll has emptied nextPoll_ before replaying its edges, so one may queue again here.
    nextPoll_.push_back(edge);
    return;
  }
  if (edge.button) {
    state_.mousePosition = edge.position;
    if (edge.down) {
      state_.mouseButtons |= edge.button;
      pressedThisPoll_.mouseButtons |= edge.button;
    } else if (pressedThisPoll_.mouseButtons & edge.button) {
      // Pressed in this poll, so the button stays down for this frame and the next Poll releases
      // it.
      releaseButtonsNext_ |= edge.button;
    } else {
      state_.mouseButtons &= std::uint8_t(~edge.button);
      buttonsReleasedThisPoll_ |= edge.button;
    }
    return;
  }
  if (edge.down) {
    state_.Hold(edge.key);
    pressedThisPoll_.Hold(edge.key);
  } else if (pressedThisPoll_.Holds(edge.key)) {
    releaseKeysNext_.push_back(edge.key);
  } else {
    state_.Release(edge.key);
    // Noted so that a press later in this poll waits; otherwise the key would look held throughout
    // and give no Down edge.
    releasedThisPoll_.push_back(edge.key);
  }
}

void SdlInputSource::SetTextInputActive(bool active) {
  if (active) SDL_StartTextInput(); else SDL_StopTextInput();
}

void SdlInputSource::SetTextInputRect(int x, int y, int w, int h) {
  // SDL wants the top edge measured from the top: at height 720, y = 100 and h = 40 give 580.
  SDL_Rect r{x, WindowHeight() - y - h, w, h};
  SDL_SetTextInputRect(&r);
}

}  // namespace vexo
