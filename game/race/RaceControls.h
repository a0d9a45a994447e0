#pragma once
// The touch driving controls as the level manager sees them.
#include "engine/scene/Component.h"

namespace vexo {

class RaceCar;
struct NiboCarDataSet;

class RaceControls : public Behaviour {
 public:
  // Hands over the car and its catalogue record (for the two skills).
  virtual void LazyLoad(RaceCar& car, const NiboCarDataSet& carData) = 0;
  virtual void FinishRace() = 0;
  // The car exploded: the controls switch off and wait for a new start.
  virtual void Explosived() = 0;
  virtual void Respawned() = 0;
  virtual void CanvasEnabled(bool enabled) = 0;
};

}  // namespace vexo
