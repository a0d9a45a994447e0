#pragma once
// Puts a driving record on a ground object. The car finds the nearest one
// upward from the collider its ground probe hits.
#include <memory>

#include "engine/scene/Component.h"
#include "game/car/NiboCarSurfaceParameters.h"

namespace vexo {

// Shared surface asset ("surfaces/ice"); a surface copies it when created.
struct SurfaceData {
  static void Reflect(FieldTable<SurfaceData>& t) { t.Field("parameters", &SurfaceData::parameters); }
  NiboCarSurfaceParameters parameters;
};

class NiboCarSurface : public Behaviour {
 public:
  static void Reflect(FieldTable<NiboCarSurface>& t);
  void Awake() override;

  // --- authored
  std::shared_ptr<const SurfaceData> surfaceData;
  NiboCarSurfaceParameters parameters;
};

}  // namespace vexo
