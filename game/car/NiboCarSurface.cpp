#include "game/car/NiboCarSurface.h"

namespace vexo {

void NiboCarSurfaceParameters::Reflect(FieldTable<NiboCarSurfaceParameters>& t) {
  using P = NiboCarSurfaceParameters;
  t.Field("name", &P::name)
      .Field("surfaceType", &P::surfaceType)
      .Field("useSteeringForce", &P::useSteeringForce)
      .Field("steeringMultiplier", &P::steeringMultiplier)
      .Field("accelerationMultiplier", &P::accelerationMultiplier)
      .Field("speedMultiplier", &P::speedMultiplier)
      .Field("forwardFrictionMultiplier", &P::forwardFrictionMultiplier)
      .Field("lateralFrictionMultiplier", &P::lateralFrictionMultiplier);
}

void NiboCarSurface::Reflect(FieldTable<NiboCarSurface>& t) {
  t.Field("surfaceData", &NiboCarSurface::surfaceData).Field("parameters", &NiboCarSurface::parameters);
}

void NiboCarSurface::Awake() {
  // The asset is copied: a surface keeps what it took even if the asset were swapped later.
  if (surfaceData) parameters.Overwrite(surfaceData->parameters);
}

}  // namespace vexo
