/*
 * Caches GL copies of meshes and textures, keyed by the asset's address. Each entry holds a weak
 * reference to its owner and the version it was built from; a lookup returns the entry if both
 * still match and rebuilds it otherwise. The cache doesn't keep assets alive, so Sweep has to be
 * called now and then to free the entries of those that are gone. Creation, lookups, Sweep and
 * destruction all make GL calls and need the context to be current.
 */
#include "engine/render/GpuResources.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/render/GLUtil.h"

namespace vexo {

namespace {

// Interleaved layout of 36 bytes, with offsets 0, 12, 24 and 28; the attribute pointers in MeshFor
// must match any change here.
struct Vertex {
  float pos[3];
  float normal[3];
  std::uint8_t color[4];
  float uv[2];
};

// Clamps first, so out-of-range colours don't wrap around: 0.5 gives 128 and 2.0 gives 255.
std::uint8_t ToByte(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void DeleteMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
}

}  // namespace

GpuResources::GpuResources() {
  const std::uint8_t white[4] = {255, 255, 255, 255};
  whiteTex_ = GL::UploadTextureRGBA8(white, 1, 1, false, false);
}

GpuResources::~GpuResources() {
  for (auto& [k, m] : meshes_) DeleteMesh(m);
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &whiteTex_);
}

// The returned reference survives later insertions into the map, but not a Sweep that drops its
// entry.
GpuMesh& GpuResources::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  // A new mesh can be allocated at the address of a freed one, so a matching key isn't enough; the
  // owner has to be this very object.
  const bool stale = g.owner.expired() || g.owner.lock() != mesh;
  if (g.vao && !stale && g.version == mesh->version()) return g;
  // A rebuild reuses the existing GL names and only replaces the buffer contents.
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.owner = mesh;
  g.version = mesh->version();
  std::vector<Vertex> verts(mesh->vertices.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    const Vector3& p = mesh->vertices[i];
    // Normals, colours and texture coordinates may be shorter than the vertex list; the remainder
    // gets up, white and zero.
    const Vector3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3::up;
    const Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::white();
    const Vector2 t = i < mesh->uv.size() ? mesh->uv[i] : Vector2(0);
    verts[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}, {t.x, t.y}};
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  // Normalized, so byte 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  // The vertex array records the index buffer binding, so this must happen while g.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->triangles.size() * sizeof(std::uint32_t)),
               mesh->triangles.data(), GL_STATIC_DRAW);
  // Attributes 4 to 7 advance once per instance. They are only enabled here; their pointers are
  // set elsewhere, before drawing.
  for (GLuint a = 4; a < 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return g;
}

GLuint GpuResources::TextureFor(const std::shared_ptr<const Texture2D>& tex) {
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return whiteTex_;
  GpuTexture& g = textures_[tex.get()];
  const bool stale = g.owner.expired() || g.owner.lock() != tex;
  if (g.id && !stale && g.version == tex->version()) return g.id;
  // Filter, wrap and size may all differ from the old copy, so a fresh texture is made instead of
  // updating it.
  if (g.id) glDeleteTextures(1, &g.id);
  g.id = GL::UploadTextureRGBA8(tex->pixels().data(), tex->width(), tex->height(),
                                tex->filterMode == FilterMode::Bilinear, tex->mipmaps,
                                tex->wrapMode == TextureWrapMode::Repeat);
  g.owner = tex;
  g.version = tex->version();
  return g.id;
}

void GpuResources::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      DeleteMesh(it->second);
      // erase returns the next entry, which is why the iterator is advanced only in the other
      // branch.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace vexo
