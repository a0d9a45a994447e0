#pragma once
// The car's engine sound, found among the car's children; the race silences
// it while paused.
#include "engine/scene/Component.h"

namespace vexo {

class RaceEngineAudio : public Behaviour {
 public:
  virtual void PauseAudio() = 0;
  virtual void UnPauseAudio() = 0;
};

}  // namespace vexo
