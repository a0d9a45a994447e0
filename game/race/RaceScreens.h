#pragma once
// The result screens the level manager opens at the end of a run.
#include <string>

#include "engine/scene/Component.h"

namespace vexo {

class RaceWinScreen : public Behaviour {
 public:
  virtual void DisplayScreen(const std::string& record, int crown, int crownReward, int cubeReward) = 0;
};

class RaceGameOverScreen : public Behaviour {
 public:
  // Called right after the screen's object has been activated.
  virtual void DisplayScreen() = 0;
  // What ended the run and where the retry puts the car; called before
  // DisplayScreen.
  virtual void ShowCause(bool fell, bool fromCheckpoint) = 0;
};

}  // namespace vexo
