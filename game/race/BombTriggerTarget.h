#pragma once
// What the car's bomb trigger (SimpleBombTrigger) needs of an explosive
// obstacle body; the course's SimpleExplosiveBody implements it.

namespace vexo {

class BombTriggerTarget {
 public:
  virtual ~BombTriggerTarget() = default;
  virtual bool hasExploded() const = 0;
  virtual void explode() = 0;
  virtual void restore() = 0;
};

}  // namespace vexo
