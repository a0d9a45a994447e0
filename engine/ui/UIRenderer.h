#pragma once
// Draws a UIDrawList with OpenGL 3.3 core / GLES 3.0 (needs a current context).
// Textures are uploaded on first use and again when their version changes.
#include <memory>
#include <unordered_map>

#include "engine/ui/UIMesh.h"

namespace vexo {

class UIRenderer {
 public:
  UIRenderer();  // throws std::runtime_error when the shader does not build
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  // Draws over whatever is in the framebuffer (alpha blended, no depth test).
  void Draw(const UIDrawList& list, int framebufferWidth, int framebufferHeight);
  int drawCalls() const { return drawCalls_; }

 private:
  unsigned TextureFor(const std::shared_ptr<UITexture>& t);
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  int uScreen_ = -1, uTex_ = -1, uAlphaOnly_ = -1;
  struct Gpu {
    std::weak_ptr<UITexture> owner;
    std::uint32_t version = 0;
    unsigned id = 0;
    bool sized = false;  // storage made for the whole texture
  };
  std::unordered_map<std::uint64_t, Gpu> textures_;
  int drawCalls_ = 0;
};

}  // namespace vexo
