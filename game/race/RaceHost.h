#pragma once
// What the car and the course need from the race that runs them (the stage's
// level manager), without depending on the stage module. The level manager
// registers itself in Awake and unregisters in OnDestroy; without a host the
// car behaves as outside a stage (a test track drives as if racing).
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

  // `owner` is the component behind `host`; the host is forgotten once it is destroyed.
  static void Register(Component* owner, RaceHost* host);
  static void Unregister(const Component* owner);
  // Null when no live level manager has registered.
  static RaceHost* Current();
  // True without a host, else whether the race is in `Play`.
  static bool RaceRunningOrNoStage();
};

}  // namespace vexo
