#pragma once
#include "engine/scene/Reflect.h"

namespace vexo {

// The stage's state. Intro waits for a race start (also after a restart);
// Tutorial belongs to the tutorial stage only.
enum class GameState { Intro = 0, Play = 1, Pause = 2, Win = 3, GameOver = 4, Tutorial = 5 };
VEXO_ENUM(GameState, {GameState::Intro, "Intro"}, {GameState::Play, "Play"}, {GameState::Pause, "Pause"},
          {GameState::Win, "Win"}, {GameState::GameOver, "GameOver"}, {GameState::Tutorial, "Tutorial"})

}  // namespace vexo
