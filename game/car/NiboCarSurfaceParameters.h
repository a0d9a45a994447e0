#pragma once
// The ground's driving record: how a surface scales the car's steering,
// acceleration, top speed and frictions, and which special ground it is.
#include <string>

#include "engine/scene/Reflect.h"
#include "game/race/SurfaceType.h"

namespace vexo {

struct NiboCarSurfaceParameters {
  static void Reflect(FieldTable<NiboCarSurfaceParameters>& t);

  NiboCarSurfaceParameters() = default;
  // Every multiplier set to `defaultValue`; plain `Base` ground.
  explicit NiboCarSurfaceParameters(float defaultValue)
      : steeringMultiplier(defaultValue),
        accelerationMultiplier(defaultValue),
        speedMultiplier(defaultValue),
        forwardFrictionMultiplier(defaultValue),
        lateralFrictionMultiplier(defaultValue) {}

  void Overwrite(const NiboCarSurfaceParameters& a) { *this = a; }

  std::string name;
  SurfaceType surfaceType = SurfaceType::Base;
  bool useSteeringForce = true;
  float steeringMultiplier = 1;
  float accelerationMultiplier = 1;
  float speedMultiplier = 1;
  float forwardFrictionMultiplier = 1;
  float lateralFrictionMultiplier = 1;
};

}  // namespace vexo
