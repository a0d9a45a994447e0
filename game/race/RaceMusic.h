#pragma once
// The stage music as the level manager drives it.
#include "engine/scene/Component.h"

namespace vexo {

class RaceMusic : public Behaviour {
 public:
  // `first`: the first start of the scene (false after a restart).
  virtual void FadeInBgm(bool first = true) = 0;
  virtual void FadeOutBgm() = 0;
  virtual void PauseBgm() = 0;
  virtual void PlayBgm() = 0;
  virtual void StopBgm() = 0;
};

}  // namespace vexo
