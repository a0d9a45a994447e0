#pragma once
// Triangle meshes: the built-in shapes, made in code, and meshes loaded from
// "<path>.json" files ({"format": "vexo-mesh/1", ...}). The built-in shapes
// are also assets, "mesh/box", "mesh/sphere", ..., so scene files can name them.
// Triangles wind clockwise seen from the front, as the renderer culls.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace vexo {

struct SubMesh {
  std::uint32_t indexStart = 0;
  std::uint32_t indexCount = 0;
};

class Mesh {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Color> colors;  // optional; white when empty
  std::vector<Vector2> uv;    // optional
  std::vector<std::uint32_t> triangles;
  std::vector<SubMesh> subMeshes;  // empty: one sub-mesh over all triangles
  Bounds bounds;

  int subMeshCount() const { return subMeshes.empty() ? 1 : int(subMeshes.size()); }
  SubMesh GetSubMesh(int index) const;
  void RecalculateBounds();
  // Smooth normals from the triangles (averaged over shared vertices).
  void RecalculateNormals();
  // Call after changing the arrays of a mesh that is already drawn.
  void MarkChanged() { ++version_; }
  std::uint64_t version() const { return version_; }

  // Unit-sized shapes centred on the origin, like a mature engine's primitives:
  // box 1×1×1, sphere of diameter 1, cylinder of diameter 1 and height 2,
  // cone of diameter 1 and height 1 (tip up), plane 10×10 facing up,
  // quad 1×1 facing -z, wedge (a ramp rising towards +z) in a 1×1×1 box,
  // torus of outer diameter 1 in the xz plane, rounded box 1×1×1.
  static std::shared_ptr<Mesh> Box(Vector3 size = Vector3(1));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 24);
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1, int segments = 24);
  static std::shared_ptr<Mesh> Plane(float size = 10, int divisions = 10);
  static std::shared_ptr<Mesh> Quad(float size = 1);
  static std::shared_ptr<Mesh> Wedge(Vector3 size = Vector3(1));
  static std::shared_ptr<Mesh> Torus(float radius = 0.4f, float tube = 0.1f, int segments = 32, int sides = 12);
  static std::shared_ptr<Mesh> RoundedBox(Vector3 size = Vector3(1), float cornerRadius = 0.1f, int cornerSegments = 3);

  // The built-in shape for "mesh/<name>" (box, sphere, cylinder, cone, plane,
  // quad, wedge, torus, rounded_box), or null.
  static std::shared_ptr<Mesh> BuiltIn(const std::string& assetPath);
  // Reads a mesh file; throws AssetError naming the file and the problem.
  static std::shared_ptr<Mesh> LoadFile(const std::string& file);
  // Makes every triangle wind clockwise seen from the side its normals face.
  void OrientTriangles();

 private:
  std::uint64_t version_ = 1;
};

}  // namespace vexo
