#pragma once
// The tutorial stage's parts as its manager sees them, and the manager as its
// pages and stage buttons see it, without the stage, car and UI modules
// including each other.
#include "game/core/CanvasUI.h"
#include "game/race/RaceHost.h"

namespace vexo {

class RaceCar;

// The instruction pages: CanvasEnabled(true) opens them at the first page.
class RaceTutorialMenu : public CanvasUI {};

// The notice that names the ground under the car.
class RaceSurfaceTip : public Behaviour {
 public:
  virtual void SetCar(RaceCar& car) = 0;
  // Shows or hides both lines of the notice.
  virtual void EnabledText(bool enabled) = 0;
  // Starts following the car's ground, every frame from now on.
  virtual void DisplayDescription() = 0;
};

// Implemented by the tutorial stage's level manager next to RaceHost.
class RaceTutorialHost {
 public:
  virtual ~RaceTutorialHost() = default;
  virtual void ShowTutorial() = 0;
  // The pages' last next button.
  virtual void CloseTutorial() = 0;

  // The race host when it is a tutorial stage, else null.
  static RaceTutorialHost* Current() { return dynamic_cast<RaceTutorialHost*>(RaceHost::Current()); }
};

}  // namespace vexo
