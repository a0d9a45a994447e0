#pragma once
// A trigger volume that blows up the explosive obstacles entering it, hides
// each one 8 seconds later and brings it back restored 5 seconds after that.
#include "engine/scene/Reflect.h"

namespace vexo {

// What the trigger needs of an explosive obstacle body; the course's
// SimpleExplosiveBody implements it.
class BombTriggerTarget {
 public:
  virtual ~BombTriggerTarget() = default;
  virtual bool hasExploded() const = 0;
  virtual void explode() = 0;
  virtual void restore() = 0;
};

class SimpleBombTrigger : public Behaviour {
 public:
  static void Reflect(FieldTable<SimpleBombTrigger>&) {}
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine HideAndRestore(Ref<Component> body);
};

}  // namespace vexo
