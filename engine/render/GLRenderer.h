#pragma once
// The OpenGL side of the render system (private to the module): the frame's
// shadow map, then per camera the opaque pass, the sky and the transparent
// renderers and particles far to near.
#include <epoxy/gl.h>

#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/GpuResources.h"
#include "engine/render/LitShader.h"
#include "engine/render/Material.h"
#include "engine/render/ParticlePass.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShadowMaps.h"
#include "engine/render/SkyPass.h"

namespace vexo {

class Renderer;
class World;

class GLRenderer {
 public:
  GLRenderer();  // throws std::runtime_error when a shader does not build
  ~GLRenderer();

  // Renders the shadow map for this frame from the main view (when a light casts shadows).
  void PrepareFrame(World& world, Camera* shadowView, int screenW, int screenH, RenderStats& stats);
  // Draws one camera into `rect`; `clear` honours the camera's clear flags
  // (RenderCameraInto clears depth only).
  void DrawCamera(World& world, Camera& camera, PixelRect rect, const std::vector<Renderer*>* only, bool clear,
                  bool useShadows, RenderStats& stats);
  void ResetState(int screenW, int screenH);
  void Sweep();

 private:
  GpuResources gpu_;
  InstanceBuffer instances_;
  LitShader lit_;
  ShadowMaps shadows_;
  SkyPass sky_;
  ParticlePass particles_;
  // Height range of what the cameras drew (last frame / this frame so far).
  HeightRange sceneHeights_{-1e30f, 1e30f};
  HeightRange frameHeights_;
  std::vector<DrawItem> items_;
  Material defaultMaterial_;
  int frame_ = 0;
};

}  // namespace vexo
