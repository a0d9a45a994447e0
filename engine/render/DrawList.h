#pragma once
// What one pass draws: the mesh renderers inside a frustum as draw items, and
// the buffer of their matrices the instanced draws read (private to the module).
#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Layers.h"

namespace vexo {

class Renderer;
class World;

struct DrawItem {
  Renderer* renderer;
  const Material* material;
  const Mesh* mesh;
  std::shared_ptr<const Mesh> meshRef;
  int subMesh;
  bool receiveShadows;
  float distance;  // along the view direction
  Matrix4x4 matrix;
};

struct Frustum {
  Vector4 planes[6];
  bool Intersects(const Bounds& b) const;
  // The planes of the clip volume of `viewProj`.
  static Frustum Of(const Matrix4x4& viewProj);
};

// The height range of what a pass collected.
struct HeightRange {
  float min = 1e30f, max = -1e30f;
  bool empty() const { return min > max; }
};

struct DrawQuery {
  Frustum frustum;
  Vector3 eye{0}, forward{0};
  LayerMask mask;
  const std::vector<Renderer*>* only = nullptr;  // these renderers instead of the world's (mask ignored)
  bool shadowCastersOnly = false;
};

// Fills `out` with one item per sub-mesh of each visible mesh renderer of
// `world`; `fallback` stands in for a missing material. A camera pass over
// the whole world (not casters, not `only`) widens `seen` by what it kept.
void CollectDrawItems(World& world, const DrawQuery& query, const Material& fallback, std::vector<DrawItem>& out,
                      RenderStats& stats, HeightRange* seen);

// The per-instance matrices of a draw list, in one stream buffer.
class InstanceBuffer {
 public:
  InstanceBuffer();
  ~InstanceBuffer();
  InstanceBuffer(const InstanceBuffer&) = delete;
  InstanceBuffer& operator=(const InstanceBuffer&) = delete;

  void Upload(const std::vector<DrawItem>& items);
  // Binds `vao` with its instance attributes starting at item `first`.
  void Bind(GLuint vao, size_t first);

 private:
  GLuint buffer_ = 0;
  std::vector<Matrix4x4> data_;
};

}  // namespace vexo
