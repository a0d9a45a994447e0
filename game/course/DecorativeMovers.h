#pragma once
// Free-running movers for scenery: no switch, no reset.
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace vexo {

// Adds `speed` degrees per second to its world yaw.
class SimpleRotate : public Behaviour {
 public:
  static void Reflect(FieldTable<SimpleRotate>& t) { t.Field("speed", &SimpleRotate::speed); }
  void Update() override;

  // --- authored
  float speed = 5;
};

// Sets its local rotation to a pure yaw: its world yaw plus `rotationSpeed`
// degrees per second (pitch and roll 0).
class SimpleRotation : public Behaviour {
 public:
  static void Reflect(FieldTable<SimpleRotation>& t) { t.Field("rotationSpeed", &SimpleRotation::rotationSpeed); }
  void Update() override;

  // --- authored
  float rotationSpeed = 10;
};

// Keeps the orientation of `center`: it looks along center's forward axis.
class SimpleCloud : public Behaviour {
 public:
  static void Reflect(FieldTable<SimpleCloud>& t) { t.Field("center", &SimpleCloud::center); }
  void Update() override;

  // --- authored
  Ref<Transform> center;
};

}  // namespace vexo
