#pragma once
// A piece that bursts where a blue cube was collected (the cube's destructible).
#include "engine/scene/Component.h"

namespace vexo {

class RaceBurst : public Behaviour {
 public:
  // Back to whole, ready to burst again (pooled pieces are reused).
  virtual void ResetPiece() = 0;
  virtual void Bomb() = 0;
};

}  // namespace vexo
