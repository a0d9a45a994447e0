#pragma once
// Anti-aliasing of the window's 3D picture (private to the render module):
// the cameras draw into an off-screen colour and depth target the size of the
// window, and Resolve draws it onto the window through a fast approximate
// anti-aliasing filter. Overlays (the UI, the collider view) are drawn after
// it, straight onto the window, and stay sharp.
#include <epoxy/gl.h>

namespace vexo {

class AntiAliasPass {
 public:
  AntiAliasPass();
  ~AntiAliasPass();
  AntiAliasPass(const AntiAliasPass&) = delete;
  AntiAliasPass& operator=(const AntiAliasPass&) = delete;

  // Binds the off-screen target (made or remade for this size). False when the
  // driver cannot make it: the caller then draws straight onto the window.
  bool Begin(int width, int height);
  // Draws the target onto the window's framebuffer (left bound).
  void Resolve();

 private:
  void Release();
  GLuint program_ = 0, vao_ = 0;
  GLint sceneLoc_ = -1, texelLoc_ = -1;
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool broken_ = false;
};

}  // namespace vexo
