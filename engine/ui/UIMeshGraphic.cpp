/*
 * Turns a 3D mesh into flat-lit triangles that draw in the same stream as the rest of the UI.
 * Setters mark the geometry dirty, while NeedsRebuild compares the transform, mesh and material
 * versions with those PopulateMesh last recorded, which catches changes made without a setter.
 * PopulateMesh transforms the vertices, drops faces turned away, lights the others and emits them
 * far to near.
 */
#include "engine/ui/UIMeshGraphic.h"

#include <algorithm>

#include "engine/ui/Font.h"

namespace vexo {

void UIMeshGraphic::Reflect(FieldTable<UIMeshGraphic>& t) {
  t.Base<Graphic>();
  t.Property<std::shared_ptr<const Mesh>>(
      "mesh", [](const UIMeshGraphic& g) { return g.mesh_; },
      [](UIMeshGraphic& g, std::shared_ptr<const Mesh> m) { g.SetMesh(std::move(m)); });
  t.Property<std::vector<std::shared_ptr<const Material>>>(
      "materials", [](const UIMeshGraphic& g) { return g.materials_; },
      [](UIMeshGraphic& g, std::vector<std::shared_ptr<const Material>> m) {
        g.materials_ = std::move(m);
        g.SetVerticesDirty();
      });
}

Vector3 UIMeshGraphic::LightDirection() { return glm::normalize(Vector3(-0.4f, 0.6f, -0.7f)); }

void UIMeshGraphic::SetMesh(std::shared_ptr<const Mesh> m) {
  mesh_ = std::move(m);
  SetVerticesDirty();
}

void UIMeshGraphic::SetMaterialCount(int count) {
  materials_.resize(size_t(std::max(0, count)));
  SetVerticesDirty();
}

void UIMeshGraphic::SetMaterial(std::shared_ptr<const Material> material, int index) {
  if (index < 0) return;
  // Growing fills the gap with null: setting index 2 on an empty list leaves 0 and 1 null, and
  // those sub-meshes draw white.
  if (size_t(index) >= materials_.size()) materials_.resize(size_t(index) + 1);
  materials_[size_t(index)] = std::move(material);
  SetVerticesDirty();
}

const std::shared_ptr<const Material>& UIMeshGraphic::GetMaterial(int index) const {
  // The function returns a reference, so a bad index needs a null pointer that outlives the call.
  static const std::shared_ptr<const Material> none;
  return index >= 0 && size_t(index) < materials_.size() ? materials_[size_t(index)] : none;
}

// The atlas's white pixel, as plain images use, so the mesh batches with them.
const UITexture* UIMeshGraphic::mainTexture() const { return Font::SolidTexture().get(); }
std::shared_ptr<UITexture> UIMeshGraphic::mainTextureShared() const { return Font::SolidTexture(); }

bool UIMeshGraphic::NeedsRebuild() {
  // The geometry is in canvas space, so any move of the object (or a parent) stales it.
  if (transform()->localToWorldMatrix() != builtMatrix_) return true;
  if (mesh_ && mesh_->version() != builtMeshVersion_) return true;
  if (builtMaterialVersions_.size() != materials_.size()) return true;
  for (size_t i = 0; i < materials_.size(); ++i) {
    // A null material counts as version 0, just as PopulateMesh records it; the two must agree or
    // the mesh would rebuild on each check.
    if ((materials_[i] ? materials_[i]->version() : 0) != builtMaterialVersions_[i]) return true;
  }
  return false;
}

void UIMeshGraphic::PopulateMesh(UIMesh& out, const UIRect&, float) {
  const Matrix4x4 m = transform()->localToWorldMatrix();
  // Recorded before the early return below, so a missing or empty mesh does not keep asking for a
  // rebuild.
  builtMatrix_ = m;
  builtMeshVersion_ = mesh_ ? mesh_->version() : 0;
  builtMaterialVersions_.resize(materials_.size());
  for (size_t i = 0; i < materials_.size(); ++i) builtMaterialVersions_[i] = materials_[i] ? materials_[i]->version() : 0;
  if (!mesh_ || mesh_->vertices.empty()) return;

  const Mesh& src = *mesh_;
  std::vector<Vector3> world(src.vertices.size());
  // The 1 in w makes the matrix's translation apply.
  for (size_t i = 0; i < world.size(); ++i) world[i] = Vector3(m * Vector4(src.vertices[i], 1));
  // A mirrored transform turns the winding over; the face normals follow it back.
  const float handed = glm::determinant(glm::mat3(m)) < 0 ? -1.0f : 1.0f;
  const Vector3 light = LightDirection();

  struct Face {
    Vector3 p[3];
    Color c;
    float depth;
  };
  std::vector<Face> faces;
  for (int s = 0; s < src.subMeshCount(); ++s) {
    const SubMesh sm = src.GetSubMesh(s);
    const auto& mat = GetMaterial(s);
    const Color base = (mat ? mat->color() : Color::white()) * color;
    // Cut the range to the index buffer. The loop also skips an incomplete last triangle: with
    // start 0 and 7 indices it takes 0 to 2 and 3 to 5 and ignores 6.
    const std::uint32_t end = std::min<std::uint32_t>(sm.indexStart + sm.indexCount, std::uint32_t(src.triangles.size()));
    for (std::uint32_t t = sm.indexStart; t + 2 < end; t += 3) {
      const std::uint32_t ia = src.triangles[t], ib = src.triangles[t + 1], ic = src.triangles[t + 2];
      if (ia >= world.size() || ib >= world.size() || ic >= world.size()) continue;
      const Vector3 a = world[ia], b = world[ib], c = world[ic];
      // Clockwise seen from the front in this left-handed space: cross gives the outward normal.
      Vector3 n = glm::cross(b - a, c - a) * handed;
      const float len = glm::length(n);
      // A triangle without area has no direction, and dividing by its length would give NaN.
      if (len <= 1e-12f) continue;
      n /= len;
      if (n.z >= 0) continue;  // faces away from the viewer (who looks along +z)
      // Ranges from 0.35 to 1.35, and PackColor clamps the product later. A face straight at the
      // viewer, n = (0, 0, -1), gets about 0.35 + 0.70 = 1.05, so white stays full white.
      const float k = kAmbient + std::max(0.0f, glm::dot(n, light));
      Color col(base.r * k, base.g * k, base.b * k, base.a);
      // Vertex colours count when there is exactly one per vertex; their average tints the whole
      // face, which keeps it flat.
      if (!src.colors.empty() && src.colors.size() == src.vertices.size()) {
        const Color& ca = src.colors[ia];
        const Color& cb = src.colors[ib];
        const Color& cc = src.colors[ic];
        col = Color(col.r * (ca.r + cb.r + cc.r) / 3, col.g * (ca.g + cb.g + cc.g) / 3,
                    col.b * (ca.b + cb.b + cc.b) / 3, col.a * (ca.a + cb.a + cc.a) / 3);
      }
      // The mean z of the corners orders the whole triangle. The sort is stable, so equal depths
      // keep sub-mesh and index order.
      faces.push_back({{a, b, c}, col, (a.z + b.z + c.z) / 3});
    }
  }
  // Painter's order: farthest (largest z) first.
  std::stable_sort(faces.begin(), faces.end(), [](const Face& x, const Face& y) { return x.depth > y.depth; });
  out.vertices.reserve(faces.size() * 3);
  out.indices.reserve(faces.size() * 3);
  for (const Face& f : faces) {
    auto at = std::uint32_t(out.vertices.size());
    // Corners are not shared between faces, because each face has its own colour. The common uv
    // keeps sampling on the solid texel.
    for (const Vector3& p : f.p) out.AddVertex(Vector2(p.x, p.y), Font::kSolidUV, f.c);
    out.AddTriangle(at, at + 1, at + 2);
  }
}

}  // namespace vexo
