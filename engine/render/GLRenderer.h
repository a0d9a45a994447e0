#pragma once
// The OpenGL side of the render system (private to the module).
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace vexo {

class Renderer;
class ParticleSystem;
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
  struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    std::uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
  };
  struct GpuTexture {
    std::weak_ptr<const Texture2D> owner;
    std::uint64_t version = 0;
    GLuint id = 0;
  };
  struct DrawItem {
    Renderer* renderer;
    const Material* material;
    const Mesh* mesh;
    std::shared_ptr<const Mesh> meshRef;
    int subMesh;
    bool receiveShadows;
    float distance;
    Matrix4x4 matrix;
  };
  struct Frustum {
    Vector4 planes[6];
    bool Intersects(const Bounds& b) const;
  };
  static Frustum FrustumOf(const Matrix4x4& viewProj);

  GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh);
  GLuint TextureFor(const std::shared_ptr<const Texture2D>& tex);
  void Collect(World& world, const Frustum& frustum, const Vector3& eye, const Vector3& forward, LayerMask mask,
               const std::vector<Renderer*>* only, bool shadowCastersOnly, std::vector<DrawItem>& out, RenderStats& stats);
  void UploadInstances(const std::vector<DrawItem>& items);
  void BindInstances(GpuMesh& gm, size_t firstInstance);
  void ApplyMaterialState(const Material& m, bool transparentPass);
  // A depth texture with its framebuffer; false when the driver refuses it.
  bool MakeDepthTarget(GLuint& fbo, GLuint& tex, int size);
  // Draws items_[first, last) (sorted by mesh) into the bound depth target.
  void DrawCasters(size_t first, size_t last, RenderStats& stats);
  // Copies a texel rectangle of the cached static map into the map the lit pass reads.
  void RestoreFromStatic(int x0, int y0, int x1, int y1);
  void DrawSky(const Matrix4x4& viewProj, const Vector3& eye);
  void DrawParticles(World& world, const Matrix4x4& view, const Matrix4x4& viewProj, const Vector3& eye,
                     LayerMask mask, std::vector<std::pair<float, const ParticleSystem*>>& systems, RenderStats& stats);

  GLuint litProgram_ = 0, depthProgram_ = 0, skyProgram_ = 0;
  struct LitUniforms {
    GLint viewProj, lightViewProj, color, lightDir, lightColor, ambient, cameraPos, fog, fogColor, shadowMap, mainTex,
        useTex, shadowOn, shadowStrength, flat, lit, cutoff, premul, normalOffset;
  } lu_{};
  // Lit variants: bit 0 textured, bit 1 shadowed, bit 2 alpha-tested (software
  // GL runs both sides of a uniform branch).
  static constexpr int kLitVariants = 8;
  GLuint litPrograms_[kLitVariants] = {};
  LitUniforms litUniforms_[kLitVariants] = {};
  struct PassUniforms {
    Matrix4x4 viewProj{1};
    Vector3 lightDir{0, -1, 0}, lightColor{0}, ambient{0}, eye{0}, fog{0}, fogColor{0};
    float shadowStrength = 0, normalOffset = 0;
  } pass_;
  int passId_ = 0;
  int variantPass_[kLitVariants] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int currentVariant_ = -1;
  void UseLitVariant(int variant);
  GLint depthViewProj_ = -1;
  GLint skyInvViewProj_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyBottom_ = -1, skyEye_ = -1;
  struct ParticleUniforms {
    GLint viewProj = -1, tex = -1, fog = -1, fogColor = -1, eye = -1, tint = -1;
  };
  // [0] samples the system's texture, [1] works the built-in round dot out
  // per pixel (cheaper than a filtered lookup on software GL).
  GLuint particlePrograms_[2] = {};
  ParticleUniforms partU_[2];
  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  GLuint particleVao_ = 0, particleVbo_ = 0;
  GLuint emptyVao_ = 0;
  // Shadows: `static` holds the casters that keep still, drawn only when the
  // light box or that set changes; `shadow` (what the lit pass samples) is a
  // copy of it with the moving casters drawn on top each frame.
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  GLuint staticFbo_ = 0, staticTex_ = 0;
  int shadowSize_ = 0;
  bool shadowReady_ = false;
  bool copyImage_ = false;  // glCopyImageSubData is there (else depth blits)
  // The light box in the light's frame, snapped to a coarse grid so that it
  // stays put while the camera moves inside it.
  struct ShadowBox {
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
  float shadowTexelWorld_ = 0;
  // Height range of what the cameras drew (last frame / this frame so far).
  float sceneYMin_ = -1e30f, sceneYMax_ = 1e30f;
  float frameYMin_ = 1e30f, frameYMax_ = -1e30f;
  GLuint whiteTex_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture2D*, GpuTexture> textures_;
  std::vector<DrawItem> items_;
  std::vector<Matrix4x4> instanceData_;
  std::vector<float> particleData_;
  Material defaultMaterial_;
  int frame_ = 0;
};

}  // namespace vexo
