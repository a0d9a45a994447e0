#pragma once
// The follow camera as the level manager and the course see it.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace vexo {

class RaceCar;

class RaceCamera : public Behaviour {
 public:
  virtual void SetFollowCar(RaceCar& car) = 0;
  virtual void SetFollowObject(bool follow) = 0;
  // Jumps to the car at once.
  virtual void FocusFollow() = 0;

  // Raised by course elements that move the car at once; every active camera skips.
  static Event<>& skipFollowing();
};

}  // namespace vexo
