#pragma once
// Keeps the picture 16:9: the cameras draw into a centred viewport with
// black bars on the sides of a wider screen or above and below a taller one.
#include "engine/scene/Reflect.h"
#include "game/core/CanvasUI.h"

namespace vexo {

class Camera;

class FixResolution : public Behaviour {
 public:
  static void Reflect(FieldTable<FixResolution>& t);

  struct Layout {
    int renderWidth = 0, renderHeight = 0;  // the device's aspect kept at a width of 1280
    float x = 0, y = 0, width = 1, height = 1;  // normalised viewport
  };
  static Layout Compute(int screenWidth, int screenHeight);

  void Awake() override;
  // Follows the window when it changes size.
  void Update() override;
  void Apply();

  // --- authored
  Ref<Camera> m_Camera;  // the scene's main camera when not set
  Ref<Camera> fxCamera;  // optional

 private:
  int appliedWidth_ = 0, appliedHeight_ = 0;
};

}  // namespace vexo
