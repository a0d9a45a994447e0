/*
 * Selects what one pass draws and feeds the matrices to instanced drawing. CollectDrawItems tests
 * world-space bounds against the frustum and emits items, whose matrices Upload copies in list
 * order. The index given to Bind therefore counts items as they stood at Upload, so any sorting
 * must come first.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"

namespace vexo {

// `r` is the box's reach along the plane normal. For plane (1, 0, 0, 1) and x extent 1, a centre
// at x -3 gives -1 and is rejected, while -1.5 gives 0.5 and stays. A box outside near a corner
// may still pass.
bool Frustum::Intersects(const Bounds& b) const {
  for (const auto& p : planes) {
    const float r = b.extents.x * std::fabs(p.x) + b.extents.y * std::fabs(p.y) + b.extents.z * std::fabs(p.z);
    if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + r < 0) return false;
  }
  return true;
}

Frustum Frustum::Of(const Matrix4x4& m) {
  // Planes of the clip volume -w <= x, y, z <= w, taken from the matrix rows.
  Frustum f;
  Vector4 row[4];
  // glm indexes by column first, so a row is gathered across the four columns.
  for (int i = 0; i < 4; ++i) row[i] = Vector4(m[0][i], m[1][i], m[2][i], m[3][i]);
  f.planes[0] = row[3] + row[0];
  f.planes[1] = row[3] - row[0];
  f.planes[2] = row[3] + row[1];
  f.planes[3] = row[3] - row[1];
  f.planes[4] = row[3] + row[2];
  f.planes[5] = row[3] - row[2];
  for (auto& p : f.planes) p /= std::max(1e-12f, glm::length(Vector3(p)));
  return f;
}

void CollectDrawItems(World& world, const DrawQuery& q, const Material& fallback, std::vector<DrawItem>& out,
                      RenderStats& stats, HeightRange* seen) {
  out.clear();
  const bool casters = q.shadowCastersOnly;
  const auto& list = q.only ? *q.only : Renderer::All();
  for (Renderer* r : list) {
    if (!r || !r->isActiveAndEnabled()) continue;
    GameObject* go = r->gameObject();
    if (go->world() != &world || (!q.only && !q.mask.Contains(go->layer()))) continue;
    if (casters && !r->castShadows) continue;
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr) continue;
    std::shared_ptr<const Mesh> mesh = mr->meshShared();
    if (!mesh || mesh->triangles.empty()) continue;
    const Matrix4x4 m = go->transform()->localToWorldMatrix();
    const Bounds b = TransformBounds(mesh->bounds, m);
    if (!q.frustum.Intersects(b)) {
      // Shadow passes do not add to the culled count.
      if (!casters) ++stats.culled;
      continue;
    }
    if (!casters && !q.only && seen) {
      seen->min = std::min(seen->min, b.center.y - b.extents.y);
      seen->max = std::max(seen->max, b.center.y + b.extents.y);
    }
    const float distance = glm::dot(b.center - q.eye, q.forward);
    const int subs = mesh->subMeshCount();
    for (int s = 0; s < subs; ++s) {
      const Material* mat = mr->materialAt(size_t(s)).get();
      // A missing material falls back to slot 0, then to `fallback`.
      if (!mat && s > 0) mat = mr->materialAt(0).get();
      if (!mat) mat = &fallback;
      if (casters && mat->isTransparentQueue()) continue;
      // The item shares ownership of the mesh, but holds the renderer and material as plain
      // pointers that must outlive the list.
      out.push_back({r, mat, mesh.get(), mesh, s, r->receiveShadows, distance, m});
    }
  }
}

InstanceBuffer::InstanceBuffer() { glGenBuffers(1, &buffer_); }

InstanceBuffer::~InstanceBuffer() { glDeleteBuffers(1, &buffer_); }

void InstanceBuffer::Upload(const std::vector<DrawItem>& items) {
  data_.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) data_[i] = items[i].matrix;
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Room for at least one matrix, so the storage is never of size zero.
  const size_t bytes = std::max<size_t>(1, data_.size()) * sizeof(Matrix4x4);
  // Orphan the old storage so the driver need not wait for draws still using it.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
  if (!data_.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data_.data());
}

void InstanceBuffer::Bind(GLuint vao, size_t first) {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  for (GLuint c = 0; c < 4; ++c) {
    // A matrix takes attributes 4 to 7, one column each: item 2, column 1 starts at 2 * 64 + 16 =
    // 144 bytes. The call records the buffer bound at that moment, so the buffer must be bound
    // first.
    glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                          reinterpret_cast<void*>(first * sizeof(Matrix4x4) + c * sizeof(Vector4)));
  }
}

}  // namespace vexo
