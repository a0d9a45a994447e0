/*
 * Builds triangle meshes, either from formulas for the built-in shapes or from a JSON file. Each
 * shape appends vertices, normals, uvs and indices through the quad, grid and disc helpers or its
 * own loops, then ends in Finish, which corrects the winding from the normals and computes the
 * bounds. The builders can therefore list corners in either direction, but their normals must
 * point outwards. LoadFile instead keeps the winding it reads, checks sizes and indices, and
 * derives normals only when the file has none.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/JsonAssetFile.h"

namespace vexo {

namespace {
constexpr float kPi = Mathf::PI;

// Appends a quad (a, b, c, d around its face) with one normal.
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector2 uv0 = {0, 0},
             Vector2 uv1 = {1, 1}) {
  // Taken before the insert, so the indices stay right when the mesh already holds other parts.
  auto base = std::uint32_t(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  // The corners must run around the edge, since both triangles share the diagonal from a to c.
  // Corner a gets uv0 and c gets uv1.
  m.uv.insert(m.uv.end(), {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}});
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Must come after all geometry is added: OrientTriangles needs a normal for every vertex, and the
// bounds cover only the vertices present now.
void Finish(Mesh& m, const char* name) {
  m.name = name;
  m.OrientTriangles();
  m.RecalculateBounds();
}

// Grid of (cols+1)×(rows+1) vertices from a position function; quads between them.
template <typename F>
void AddGrid(Mesh& m, int cols, int rows, F&& at) {
  auto base = std::uint32_t(m.vertices.size());
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= cols; ++c) {
      // Both u = 0 and u = 1 are generated, so a closed shape has two vertices at its seam, one
      // for each end of the texture. cols and rows must be at least 1, or this divides by zero.
      float u = float(c) / float(cols), v = float(r) / float(rows);
      auto [p, n] = at(u, v);
      m.vertices.push_back(p);
      m.normals.push_back(n);
      m.uv.push_back({u, v});
    }
  }
  // One row holds cols + 1 vertices, so i + stride is the vertex one row further on. A sphere with
  // 24 segments has a stride of 25, and its first quad uses 0, 1, 26 and 25.
  const std::uint32_t stride = std::uint32_t(cols + 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::uint32_t i = base + std::uint32_t(r) * stride + std::uint32_t(c);
      m.triangles.insert(m.triangles.end(), {i, i + 1, i + stride + 1, i, i + stride + 1, i + stride});
    }
  }
}

void AddDisc(Mesh& m, float radius, float y, bool up, int segments) {
  auto centre = std::uint32_t(m.vertices.size());
  Vector3 n = up ? Vec3::up : Vec3::down;
  m.vertices.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uv.push_back({0.5f, 0.5f});
  // Goes up to and including segments, so the last rim vertex repeats the first and the triangle
  // loop needs no wrap-around. 24 segments give 26 vertices with the centre.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * float(i) / float(segments);
    m.vertices.push_back({radius * std::cos(a), y, radius * std::sin(a)});
    m.normals.push_back(n);
    m.uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int i = 0; i < segments; ++i) {
    m.triangles.insert(m.triangles.end(), {centre, centre + 1 + std::uint32_t(i), centre + 2 + std::uint32_t(i)});
  }
}
}  // namespace

// Without sub-meshes, any index yields the whole triangle list. Otherwise a bad index throws
// std::out_of_range, a negative one too, because it becomes a huge size_t.
SubMesh Mesh::GetSubMesh(int index) const {
  if (subMeshes.empty()) return {0, std::uint32_t(triangles.size())};
  return subMeshes.at(size_t(index));
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds();
    return;
  }
  // Starts from a real vertex, not from zero, so a mesh lying away from the origin does not get a
  // box stretched to it.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (auto& v : vertices) {
    mn = glm::min(mn, v);
    mx = glm::max(mx, v);
  }
  bounds.SetMinMax(mn, mx);
}

// Indices are used unchecked and must be below vertices.size(). Only vertices shared by index are
// smoothed; two vertices at the same position keep separate normals.
void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const Vector3& a = vertices[triangles[i]];
    const Vector3& b = vertices[triangles[i + 1]];
    const Vector3& c = vertices[triangles[i + 2]];
    // Left unnormalized on purpose: its length is twice the triangle's area, so large triangles
    // weigh more in the sum.
    Vector3 n = glm::cross(b - a, c - a);  // clockwise front faces: this points outwards
    for (int k = 0; k < 3; ++k) normals[triangles[i + size_t(k)]] += n;
  }
  for (auto& n : normals) n = Vec3::Normalized(n);
  MarkChanged();
}

void Mesh::OrientTriangles() {
  // Without one normal per vertex there is no facing to compare with, so the order stays as it is.
  if (normals.size() != vertices.size()) return;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const Vector3& a = vertices[triangles[i]];
    const Vector3& b = vertices[triangles[i + 1]];
    const Vector3& c = vertices[triangles[i + 2]];
    Vector3 n = normals[triangles[i]] + normals[triangles[i + 1]] + normals[triangles[i + 2]];
    // Swapping two corners reverses the winding. A triangle with no area, as at a sphere's poles,
    // gives 0 and is left alone. The version is not raised, so call MarkChanged after using this
    // on a mesh already drawn.
    if (glm::dot(glm::cross(b - a, c - a), n) < 0) std::swap(triangles[i + 1], triangles[i + 2]);
  }
}

// Each face gets its own four vertices, 24 in all, because a shared corner could hold only one
// normal and the edges would look rounded.
std::shared_ptr<Mesh> Mesh::Box(Vector3 size) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  // Each row is a face normal followed by the two directions that span the face.
  const Vector3 axes[6][3] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (auto& f : axes) {
    Vector3 n = f[0], u = f[1] * h, v = f[2] * h, c = n * h;
    AddQuad(*m, c - u - v, c + u - v, c + u + v, c - u + v, n);
  }
  Finish(*m, "Box");
  return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  AddGrid(*m, segments, rings, [&](float u, float v) {
    // phi runs from the bottom pole (v = 0, y = -radius) to the top one (v = 1), so v grows
    // upwards. Each pole is a whole row of vertices at one point, differing in uv.
    float theta = u * 2 * kPi, phi = v * kPi;
    Vector3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
    return std::pair{n * radius, n};
  });
  Finish(*m, "Sphere");
  return m;
}

// The caps bring their own rim vertices, separate from the side's, so the edge between the
// sideways and the vertical normals stays sharp.
std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  float h = height * 0.5f;
  AddGrid(*m, segments, 1, [&](float u, float v) {
    float a = u * 2 * kPi;
    Vector3 n{std::cos(a), 0, std::sin(a)};
    return std::pair{Vector3(n.x * radius, -h + v * height, n.z * radius), n};
  });
  AddDisc(*m, radius, h, true, segments);
  AddDisc(*m, radius, -h, false, segments);
  Finish(*m, "Cylinder");
  return m;
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  float h = height * 0.5f;
  // The upward part of the side normal: the wider the cone for its height, the more its side faces
  // up. With radius 0.5 and height 1 it is 0.5, before normalizing. height must not be 0.
  float slope = radius / height;
  AddGrid(*m, segments, 1, [&](float u, float v) {
    float a = u * 2 * kPi;
    Vector3 n = Vec3::Normalized({std::cos(a), slope, std::sin(a)});
    // Shrinks to 0 at the tip, where the row's vertices coincide but keep their own normals for
    // smooth shading around the side.
    float r = radius * (1 - v);
    return std::pair{Vector3(std::cos(a) * r, -h + v * height, std::sin(a) * r), n};
  });
  AddDisc(*m, radius, -h, false, segments);
  Finish(*m, "Cone");
  return m;
}

std::shared_ptr<Mesh> Mesh::Plane(float size, int divisions) {
  auto m = std::make_shared<Mesh>();
  // Subtracting 0.5 centres the grid: size 10 spans -5 to 5. Ten divisions give 121 vertices.
  AddGrid(*m, divisions, divisions, [&](float u, float v) {
    return std::pair{Vector3((u - 0.5f) * size, 0, (v - 0.5f) * size), Vec3::up};
  });
  Finish(*m, "Plane");
  return m;
}

std::shared_ptr<Mesh> Mesh::Quad(float size) {
  auto m = std::make_shared<Mesh>();
  float h = size * 0.5f;
  AddQuad(*m, {-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}, Vec3::back);
  Finish(*m, "Quad");
  return m;
}

std::shared_ptr<Mesh> Mesh::Wedge(Vector3 size) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  // Bottom, back wall and the slope from the front bottom edge to the back top edge.
  AddQuad(*m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, Vec3::down);
  AddQuad(*m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, Vec3::forward);
  // Perpendicular to the slope's direction (0, size.y, size.z), as the two products cancel. A unit
  // wedge gets about (0, 0.71, -0.71), up and to the front.
  Vector3 slopeN = Vec3::Normalized({0, size.z, -size.y});
  AddQuad(*m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, slopeN);
  // The two triangular sides list their corners alike, so one of them winds the wrong way until
  // Finish turns it.
  for (float sx : {-1.0f, 1.0f}) {
    auto base = std::uint32_t(m->vertices.size());
    Vector3 n{sx, 0, 0};
    m->vertices.insert(m->vertices.end(), {{sx * h.x, -h.y, -h.z}, {sx * h.x, -h.y, h.z}, {sx * h.x, h.y, h.z}});
    m->normals.insert(m->normals.end(), {n, n, n});
    m->uv.insert(m->uv.end(), {{0, 0}, {1, 0}, {1, 1}});
    m->triangles.insert(m->triangles.end(), {base, base + 1, base + 2});
  }
  Finish(*m, "Wedge");
  return m;
}

std::shared_ptr<Mesh> Mesh::Torus(float radius, float tube, int segments, int sides) {
  auto m = std::make_shared<Mesh>();
  AddGrid(*m, segments, sides, [&](float u, float v) {
    float a = u * 2 * kPi, b = v * 2 * kPi;
    Vector3 ring{std::cos(a), 0, std::sin(a)};
    Vector3 n = ring * std::cos(b) + Vec3::up * std::sin(b);
    // b goes around the tube: 0 points away from the centre, a quarter turn points up. The outer
    // edge lies at radius + tube, 0.4 + 0.1 = 0.5 by default.
    return std::pair{ring * radius + n * tube, n};
  });
  Finish(*m, "Torus");
  return m;
}

std::shared_ptr<Mesh> Mesh::RoundedBox(Vector3 size, float r, int cornerSegments) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  // A radius above half the smallest side would make the inner box used below turn inside out.
  r = std::min({r, h.x, h.y, h.z});
  // Grid coordinates along one face axis: dense in the rounded bands, one span between.
  auto coords = [&](float half) {
    std::vector<float> c;
    // With half 0.5, r 0.1 and 3 segments this gives -0.5, -0.467, -0.433, -0.4, and the next loop
    // mirrors them: 8 values per axis. cornerSegments must be at least 1.
    for (int i = 0; i <= cornerSegments; ++i) c.push_back(-half + r * float(i) / float(cornerSegments));
    for (int i = cornerSegments; i >= 0; --i) c.push_back(half - r * float(i) / float(cornerSegments));
    return c;
  };
  const Vector3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (auto& f : faces) {
    float hu = glm::dot(glm::abs(f[1]), h), hv = glm::dot(glm::abs(f[2]), h);
    auto cu = coords(hu), cv = coords(hv);
    auto base = std::uint32_t(m->vertices.size());
    for (float v : cv) {
      for (float u : cu) {
        Vector3 p = f[0] * h + f[1] * u + f[2] * v;
        // The nearest point of the box shrunk by r. Pushing out from it by r rounds edges and
        // corners: in a unit box, corner (0.5, 0.5, 0.5) has inner point (0.4, 0.4, 0.4) and moves
        // to about 0.458 on each axis.
        Vector3 inner = glm::clamp(p, -h + Vector3(r), h - Vector3(r));
        Vector3 d = p - inner;
        // With r = 0 the point is its own inner point and has no direction, so the face normal
        // stands in.
        Vector3 n = glm::length(d) > 1e-6f ? glm::normalize(d) : f[0];
        m->vertices.push_back(inner + n * r);
        m->normals.push_back(n);
        m->uv.push_back({(u + hu) / (2 * hu), (v + hv) / (2 * hv)});
      }
    }
    auto stride = std::uint32_t(cu.size());
    for (std::uint32_t j = 0; j + 1 < cv.size(); ++j) {
      for (std::uint32_t i = 0; i + 1 < stride; ++i) {
        std::uint32_t a = base + j * stride + i;
        m->triangles.insert(m->triangles.end(), {a, a + 1, a + stride + 1, a, a + stride + 1, a + stride});
      }
    }
  }
  Finish(*m, "RoundedBox");
  return m;
}

// Makes a new mesh on each call and keeps no cache. Names must match exactly; "mesh/cube" and
// "mesh/ramp" are second names for box and wedge.
std::shared_ptr<Mesh> Mesh::BuiltIn(const std::string& path) {
  if (path == "mesh/box" || path == "mesh/cube") return Box();
  if (path == "mesh/sphere") return Sphere();
  if (path == "mesh/cylinder") return Cylinder();
  if (path == "mesh/cone") return Cone();
  if (path == "mesh/plane") return Plane();
  if (path == "mesh/quad") return Quad();
  if (path == "mesh/wedge" || path == "mesh/ramp") return Wedge();
  if (path == "mesh/torus") return Torus();
  if (path == "mesh/rounded_box") return RoundedBox();
  return nullptr;
}

std::shared_ptr<Mesh> Mesh::LoadFile(const std::string& file) {
  const nlohmann::json j = ReadJsonFile(file, file);
  RequireAssetFormat(j, file, "vexo-mesh/1");
  auto m = std::make_shared<Mesh>();
  try {
    auto floats = [&](const char* key, size_t stride) {
      std::vector<float> v;
      // A missing key gives an empty list, which passes the length check, so optional attributes
      // need no special case.
      if (j.contains(key)) v = j[key].get<std::vector<float>>();
      if (v.size() % stride) throw AssetError(file + ": '" + key + "' is not a list of " + std::to_string(stride) + "-tuples");
      return v;
    };
    auto p = floats("vertices", 3), n = floats("normals", 3), c = floats("colors", 4), t = floats("uv", 2);
    for (size_t i = 0; i < p.size(); i += 3) m->vertices.push_back({p[i], p[i + 1], p[i + 2]});
    for (size_t i = 0; i < n.size(); i += 3) m->normals.push_back({n[i], n[i + 1], n[i + 2]});
    for (size_t i = 0; i < c.size(); i += 4) m->colors.push_back({c[i], c[i + 1], c[i + 2], c[i + 3]});
    for (size_t i = 0; i < t.size(); i += 2) m->uv.push_back({t[i], t[i + 1]});
    // at() makes this key required: its exception becomes an AssetError below.
    m->triangles = j.at("triangles").get<std::vector<std::uint32_t>>();
    if (j.contains("subMeshes")) {
      for (auto& s : j["subMeshes"]) m->subMeshes.push_back({s.at(0).get<std::uint32_t>(), s.at(1).get<std::uint32_t>()});
    }
  } catch (const nlohmann::json::exception& e) {
    throw AssetError(file + ": " + e.what());
  }
  const size_t count = m->vertices.size();
  if (m->triangles.size() % 3) throw AssetError(file + ": triangle list length is not a multiple of 3");
  for (auto i : m->triangles) {
    if (i >= count) throw AssetError(file + ": triangle index " + std::to_string(i) + " out of range");
  }
  for (auto& s : m->subMeshes) {
    // Added in 64 bits, since a start near the 32-bit limit plus a count could wrap to a small
    // number and pass.
    if (std::uint64_t(s.indexStart) + s.indexCount > m->triangles.size()) throw AssetError(file + ": sub-mesh out of range");
  }
  if ((!m->normals.empty() && m->normals.size() != count) || (!m->colors.empty() && m->colors.size() != count) ||
      (!m->uv.empty() && m->uv.size() != count)) {
    throw AssetError(file + ": attribute lists differ in length from 'vertices'");
  }
  // Has to follow the index check, because RecalculateNormals looks vertices up without checking.
  if (m->normals.empty()) m->RecalculateNormals();
  m->name = j.value("name", "");
  m->RecalculateBounds();
  return m;
}

}  // namespace vexo
