#pragma once
// A turntable: turns about the vertical axis at `rotationSpeed`, or, with
// `useFov`, sweeps back and forth inside `fov` degrees around `fovForward`.
// A switch element; what rides on it turns with it.
#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"
#include "game/course/PlatformRiders.h"
#include "game/course/SwitchTarget.h"

namespace vexo {

class PlatformRotate : public SwitchTarget {
 public:
  static void Reflect(FieldTable<PlatformRotate>& t);

  void OnReset() override;
  void Update() override;

  // --- authored
  float rotationSpeed = 10;  // degrees per second, signed
  bool useFov = false;
  float fov = 360;
  Vector3 fovForward{0, 0, 1};

  // --- runtime
  bool reverseSpeed = false;  // rotationSpeed has the opposite sign to its authored value

 private:
  void Reverse();
  // Outside the sweep: whether this frame's turn would take it further out.
  bool TurningAway(float turn) const;

  PlatformRiders riders_;
};

}  // namespace vexo
