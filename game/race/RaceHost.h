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
  // The stage again from its start line without a reload (R, a controller's
  // button, the pause screen), from Intro, Play or the pause. Like a race
  // start it needs a spanner: with none left it is refused with a notice and
  // returns false. It happens at the start of the next frame when frames are
  // recorded, so a replay does it at the same point.
  virtual bool RestartFromStart() { return false; }
  // Whether the personal best's ghost is shown (the pause screen's switch);
  // the choice is kept in the save.
  virtual bool GhostShown() const { return false; }
  virtual void ShowGhost(bool shown) { (void)shown; }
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
