#pragma once
// GPU copies of meshes and textures, made on first use and refreshed when the
// asset's version changes (private to the render module).
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace vexo {

struct GpuMesh {
  std::weak_ptr<const Mesh> owner;
  std::uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
};

class GpuResources {
 public:
  GpuResources();
  ~GpuResources();
  GpuResources(const GpuResources&) = delete;
  GpuResources& operator=(const GpuResources&) = delete;

  // The vertex array of `mesh` (attributes 0-3 per vertex, 4-7 per instance).
  GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh);
  // The texture of `tex`; a 1×1 white one for none or an empty one.
  GLuint TextureFor(const std::shared_ptr<const Texture2D>& tex);
  GLuint whiteTexture() const { return whiteTex_; }
  // Drops the GPU copies of meshes and textures nobody holds any more.
  void Sweep();

 private:
  struct GpuTexture {
    std::weak_ptr<const Texture2D> owner;
    std::uint64_t version = 0;
    GLuint id = 0;
  };
  GLuint whiteTex_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture2D*, GpuTexture> textures_;
};

}  // namespace vexo
