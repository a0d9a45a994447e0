#pragma once
// Particle systems as camera-facing quads, one draw per system (private to
// the render module).
#include <epoxy/gl.h>

#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderSystem.h"

namespace vexo {

class GpuResources;
class ParticleSystem;

class ParticlePass {
 public:
  ParticlePass();  // throws std::runtime_error when a shader does not build
  ~ParticlePass();
  ParticlePass(const ParticlePass&) = delete;
  ParticlePass& operator=(const ParticlePass&) = delete;

  // Draws `systems` (distance, system) in the order given, blended, without depth writes.
  void Draw(const Matrix4x4& view, const Matrix4x4& viewProj, const Vector3& eye,
            const std::vector<std::pair<float, const ParticleSystem*>>& systems, GpuResources& gpu,
            RenderStats& stats);

 private:
  struct Uniforms {
    GLint viewProj = -1, tex = -1, fog = -1, fogColor = -1, eye = -1, tint = -1;
  };
  // [0] samples the system's texture, [1] works the built-in round dot out
  // per pixel (cheaper than a filtered lookup on software GL).
  GLuint programs_[2] = {};
  Uniforms uniforms_[2];
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<float> data_;
};

}  // namespace vexo
