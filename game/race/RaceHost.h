#pragma once
// What the car, the course and the stage screens need from the race that runs
// them (the stage's level manager), without depending on the stage module.
// The level manager registers itself in Awake and unregisters in OnDestroy;
// without a host the car behaves as outside a stage (a test track drives as if
// racing) and the screens' buttons do nothing.
#include "engine/scene/Component.h"
#include "game/race/GameState.h"

namespace vexo {

class RaceHost {
 public:
  virtual ~RaceHost() = default;
  virtual GameState CurrentGameState() const = 0;
  // The first pedal or skill touch of a run.
  virtual void StartRace() = 0;
  // The back or pause key during Intro or Play.
  virtual void PauseRace() = 0;

  // --- what the stage screens (pause, game over, win) ask of the race
  // Back to the state before the pause; does nothing unless paused. With
  // `openInputUI` the driving page and the clock show again.
  virtual void UnPause(bool openInputUI) = 0;
  virtual void SetTimeScale(float scale) = 0;
  // Brings the car back at the last checkpoint (after the game-over screen).
  virtual void RestartGame() = 0;
  // The win or pause screen leaves the stage; the screen changes the scene itself.
  virtual void ExitLevel() = 0;

  // `owner` is the component behind `host`; the host is forgotten once it is destroyed.
  static void Register(Component* owner, RaceHost* host);
  static void Unregister(const Component* owner);
  // Null when no live level manager has registered.
  static RaceHost* Current();
  // True without a host, else whether the race is in `Play`.
  static bool RaceRunningOrNoStage();
};

}  // namespace vexo
