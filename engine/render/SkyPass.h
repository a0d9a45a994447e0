#pragma once
// The sky gradient of RenderSettings, drawn where the opaque pass left the
// far plane (private to the render module).
#include <epoxy/gl.h>

#include "engine/core/Math.h"

namespace vexo {

class SkyPass {
 public:
  SkyPass();  // throws std::runtime_error when the shader does not build
  ~SkyPass();
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;

  void Draw(const Matrix4x4& viewProj, const Vector3& eye);

 private:
  GLuint program_ = 0, emptyVao_ = 0;
  GLint invViewProj_ = -1, top_ = -1, horizon_ = -1, bottom_ = -1, eye_ = -1;
};

}  // namespace vexo
