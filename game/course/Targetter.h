#pragma once
// A turret's range: a trigger volume that reports the car driving in and
// anything leaving.
#include "engine/core/Event.h"
#include "engine/scene/Reflect.h"
#include "game/race/RaceCarMotion.h"

namespace vexo {


class Targetter : public Behaviour {
 public:
  void OnTriggerEnter(Collider& other) override;
  // Any collider leaving clears the target, whatever it was.
  void OnTriggerExit(Collider& other) override;
  // Forgets the target without telling anyone.
  void RemoveTarget() { target.Reset(); }

  // --- runtime
  Ref<RaceCarMotion> target;
  Event<RaceCarMotion*> acquiredTarget;
  Event<> lostTarget;
};

}  // namespace vexo
