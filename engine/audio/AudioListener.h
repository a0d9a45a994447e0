#pragma once
// The ears of the scene, usually on the camera. Only 3D sources
// (spatialBlend > 0) care where it is; the last enabled listener wins.
#include "engine/scene/Component.h"

namespace vexo {

class AudioListener : public Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace vexo
