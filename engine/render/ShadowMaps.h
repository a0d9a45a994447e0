#pragma once
// The main light's shadow map for the frame (private to the render module).
// Casters that keep still are drawn into a cached map only when the light box
// or that set changes; the map the lit pass samples is a copy of it with the
// moving casters drawn on top each frame.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

namespace vexo {

class Camera;
class GpuResources;

class ShadowMaps {
 public:
  ShadowMaps();  // throws std::runtime_error when the depth shader does not build
  ~ShadowMaps();
  ShadowMaps(const ShadowMaps&) = delete;
  ShadowMaps& operator=(const ShadowMaps&) = delete;

  // Fits the light box to the part of `view` within the shadow distance,
  // clipped to `scene` (the height range the cameras drew last frame), and
  // renders the casters into it. Leaves no map (ready() false) without a
  // view, a shadow-casting main light or a depth target the driver accepts.
  void Render(World& world, Camera* view, int screenW, int screenH, const HeightRange& scene, int frame,
              const Material& fallback, GpuResources& gpu, InstanceBuffer& instances, RenderStats& stats);

  bool ready() const { return ready_; }
  GLuint texture() const { return shadowTex_; }
  const Matrix4x4& lightViewProj() const { return lightViewProj_; }
  // World size of one map texel (the lit pass offsets its lookup by it).
  float texelWorld() const { return texelWorld_; }

 private:
  // A depth texture with its framebuffer; false when the driver refuses it.
  bool MakeDepthTarget(GLuint& fbo, GLuint& tex, int size);
  // Fits box_ to the view and sets lightViewProj_; returns the light's view matrix.
  Matrix4x4 FitLightBox(Camera& view, int screenW, int screenH, const HeightRange& scene, const Vector3& dir);
  // Draws items_[first, last) (sorted by mesh) into the bound depth target.
  void DrawCasters(size_t first, size_t last, GpuResources& gpu, InstanceBuffer& instances, RenderStats& stats);
  // Copies a texel rectangle of the cached static map into the map the lit pass reads.
  void RestoreFromStatic(int x0, int y0, int x1, int y1);

  GLuint depthProgram_ = 0;
  GLint depthViewProj_ = -1;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  GLuint staticFbo_ = 0, staticTex_ = 0;
  int size_ = 0;
  bool ready_ = false;
  bool copyImage_ = false;  // glCopyImageSubData is there (else depth blits)
  // The light box in the light's frame, snapped to a coarse grid so that it
  // stays put while the camera moves inside it.
  struct Box {
    Vector3 dir{0};
    float x0 = 0, y0 = 0, extent = 0, zNear = 0, zFar = 0;
  } box_;
  bool staticValid_ = false;
  std::uint64_t staticKey_ = 0;
  struct TexelRect {
    int x0, y0, x1, y1;
  };
  std::vector<TexelRect> dynamicRects_;  // what the moving casters covered last frame
  Matrix4x4 lightViewProj_{1};
  float texelWorld_ = 0;
  std::vector<DrawItem> items_;
};

}  // namespace vexo
