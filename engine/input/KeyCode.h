#pragma once
// Key codes with the numbering a mature engine uses, so that authored data
// naming a key by number ("27" for the back key) keeps its meaning.
#include "engine/scene/Reflect.h"

namespace vexo {

enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Pause = 19,
  Escape = 27,  // also the back key of a phone
  Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow = 274,
  RightArrow = 275,
  LeftArrow = 276,
  Insert = 277,
  Home = 278,
  End = 279,
  PageUp = 280,
  PageDown = 281,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  RightShift = 303,
  LeftShift = 304,
  RightControl = 305,
  LeftControl = 306,
  RightAlt = 307,
  LeftAlt = 308,
  Menu = 319,
  Mouse0 = 323, Mouse1, Mouse2,
  JoystickButton0 = 330,  // controller buttons in SDL_GameControllerButton order
  JoystickButton19 = 349,
};

VEXO_ENUM(KeyCode, {KeyCode::None, "None"}, {KeyCode::Backspace, "Backspace"}, {KeyCode::Tab, "Tab"},
          {KeyCode::Return, "Return"}, {KeyCode::Pause, "Pause"}, {KeyCode::Escape, "Escape"},
          {KeyCode::Space, "Space"}, {KeyCode::Alpha0, "Alpha0"}, {KeyCode::Alpha1, "Alpha1"},
          {KeyCode::Alpha2, "Alpha2"}, {KeyCode::Alpha3, "Alpha3"}, {KeyCode::A, "A"}, {KeyCode::B, "B"},
          {KeyCode::C, "C"}, {KeyCode::D, "D"}, {KeyCode::E, "E"}, {KeyCode::F, "F"}, {KeyCode::G, "G"},
          {KeyCode::H, "H"}, {KeyCode::I, "I"}, {KeyCode::J, "J"}, {KeyCode::K, "K"}, {KeyCode::L, "L"},
          {KeyCode::M, "M"}, {KeyCode::N, "N"}, {KeyCode::O, "O"}, {KeyCode::P, "P"}, {KeyCode::Q, "Q"},
          {KeyCode::R, "R"}, {KeyCode::S, "S"}, {KeyCode::T, "T"}, {KeyCode::U, "U"}, {KeyCode::V, "V"},
          {KeyCode::W, "W"}, {KeyCode::X, "X"}, {KeyCode::Y, "Y"}, {KeyCode::Z, "Z"},
          {KeyCode::Delete, "Delete"}, {KeyCode::UpArrow, "UpArrow"}, {KeyCode::DownArrow, "DownArrow"},
          {KeyCode::RightArrow, "RightArrow"}, {KeyCode::LeftArrow, "LeftArrow"}, {KeyCode::Home, "Home"},
          {KeyCode::End, "End"}, {KeyCode::F11, "F11"}, {KeyCode::LeftShift, "LeftShift"},
          {KeyCode::RightShift, "RightShift"}, {KeyCode::LeftControl, "LeftControl"},
          {KeyCode::RightControl, "RightControl"}, {KeyCode::LeftAlt, "LeftAlt"},
          {KeyCode::RightAlt, "RightAlt"}, {KeyCode::Menu, "Menu"}, {KeyCode::Mouse0, "Mouse0"},
          {KeyCode::Mouse1, "Mouse1"}, {KeyCode::Mouse2, "Mouse2"})

// Controller buttons, numbered as SDL_GameControllerButton.
enum class ControllerButton : int {
  A = 0, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DPadUp, DPadDown, DPadLeft, DPadRight,
};

// Controller axes, each in -1..1 (triggers 0..1); stick y is positive downwards as SDL reports it.
enum class ControllerAxis : int { LeftX = 0, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

}  // namespace vexo
