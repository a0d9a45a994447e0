// No two box faces of a catalogue stage lie in one plane, face the same way
// and overlap: the depth buffer cannot tell such faces apart, and where their
// colours differ they flicker in a saw-tooth as the camera moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/GameTypes.h"
#include "engine/assets/SceneTemplate.h"
#include "engine/physics/PhysicsWorld.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

// A box face in world space. The unit normal and the offset define its plane, so two faces that
// look the same way lie in one plane when both values agree.
struct Face {
  glm::vec3 normal, centre, u, v;  // centre ± u ± v are its corners
  float offset;                    // normal · centre
  std::string what;                // object path, for the message
};

using Polygon = std::vector<glm::vec2>;

// Clips `poly` to the left of the edge a→b (counter-clockwise polygons).
Polygon ClipToEdge(const Polygon& poly, glm::vec2 a, glm::vec2 b) {
  // The cross product of the edge with the line from a to p: positive to the left of the edge,
  // zero on it, negative to the right.
  auto side = [&](glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
  Polygon out;
  // Walks the outline edge by edge, the last point joining the first. Points on the edge line
  // count as inside, so polygons that merely touch can leave a result with no area.
  for (size_t i = 0; i < poly.size(); ++i) {
    const glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
    const float sp = side(p), sq = side(q);
    if (sp >= 0) out.push_back(p);
    // The signs differ here, so the divisor cannot be zero. With sp = 3 and sq = -1 the crossing
    // lies 3/4 of the way from p to q.
    if ((sp >= 0) != (sq >= 0)) out.push_back(p + (q - p) * (sp / (sp - sq)));
  }
  return out;
}

// Projects the face onto the axes e1 and e2 and returns its corners counter-clockwise.
Polygon Corners(const Face& f, glm::vec3 e1, glm::vec3 e2) {
  Polygon p;
  // The signs go round the rectangle; another order could give a crossed outline that cannot be
  // clipped.
  for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
    const glm::vec3 c = f.centre + float(a) * f.u + float(b) * f.v;
    p.push_back({glm::dot(c, e1), glm::dot(c, e2)});
  }
  // A negative cross product means the corners run clockwise. They are reversed because ClipToEdge
  // keeps the left side, which is the inside only for counter-clockwise outlines.
  const glm::vec2 d1 = p[1] - p[0], d2 = p[2] - p[0];
  if (d1.x * d2.y - d1.y * d2.x < 0) std::reverse(p.begin(), p.end());
  return p;
}

// How far across the shared part of two faces of one plane is (0: they only touch).
float OverlapWidth(const Face& a, const Face& b) {
  const glm::vec3 n = a.normal;
  // The helper axis must not be nearly parallel to the normal, or the cross product would shrink
  // towards zero and could not be normalised. Y takes over once the normal is close to X.
  const glm::vec3 t = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  const glm::vec3 e1 = glm::normalize(glm::cross(n, t)), e2 = glm::cross(n, e1);
  // Both faces are projected onto the axes built from a's normal, so their coordinates can be
  // compared. This relies on the caller passing faces of practically the same direction.
  Polygon p = Corners(a, e1, e2);
  const Polygon q = Corners(b, e1, e2);
  // Cutting a's outline by each edge of b in turn leaves their intersection, as both are convex.
  // The loop ends early once nothing is left.
  for (size_t k = 0; k < q.size() && !p.empty(); ++k) p = ClipToEdge(p, q[k], q[(k + 1) % q.size()]);
  if (p.size() < 3) return 0;
  float area = 0, perimeter = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const glm::vec2 s = p[i], e = p[(i + 1) % p.size()];
    area += s.x * e.y - e.x * s.y;
    perimeter += glm::length(e - s);
  }
  // Faces that share just an edge can still leave three or more points, but their area is zero and
  // so is the result. The test on the perimeter covers points that all coincide.
  return perimeter > 0 ? std::abs(area) / perimeter : 0;  // half the width of a long thin strip
}

// The six faces of the unit box drawn with matrix `m`.
void AddBoxFaces(const glm::mat4& m, const std::string& what, std::vector<Face>& faces) {
  for (int axis = 0; axis < 3; ++axis) {
    // The matrix columns are the box's axes in world space with their scale, so each is one full
    // edge long, and half of it leads from the centre to a face.
    const glm::vec3 out(m[axis]), u(m[(axis + 1) % 3]), v(m[(axis + 2) % 3]);
    for (float sign : {-1.0f, 1.0f}) {
      Face f;
      f.centre = glm::vec3(m[3]) + 0.5f * sign * out;
      f.u = 0.5f * u;
      f.v = 0.5f * v;
      // The normal comes from the face's own edges because a turned child of an unevenly scaled
      // parent can be sheared, and then the third axis is not perpendicular to the face. The next
      // line turns it outwards, which also handles the negative side and mirrored scales.
      f.normal = glm::normalize(glm::cross(u, v));
      if (glm::dot(f.normal, out) * sign < 0) f.normal = -f.normal;
      f.offset = glm::dot(f.normal, f.centre);
      f.what = what;
      faces.push_back(f);
    }
  }
}

// The six faces of every box drawn in the scene, prefab contents included.
std::vector<Face> BoxFaces(const SceneTemplate& scene) {
  std::vector<Face> faces;
  const auto& objects = scene.objects();
  std::vector<glm::mat4> world(objects.size());
  std::vector<std::string> path(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const TemplateObject& o = objects[i];
    const glm::mat4 local =
        glm::translate(glm::mat4(1), o.position) * glm::mat4_cast(o.rotation) * glm::scale(glm::mat4(1), o.scale);
    // A single pass is enough only if parents stand before their children in the list, since the
    // parent's matrix and path are read here. A negative parent marks a root.
    world[i] = o.parent >= 0 ? world[size_t(o.parent)] * local : local;
    path[i] = (o.parent >= 0 ? path[size_t(o.parent)] + "/" : "") + o.name;
    // Mesh and renderer are separate components that may come in either order, so both are noted
    // before deciding. A box without a renderer is not drawn and cannot flicker.
    bool box = false, drawn = false;
    for (const TemplateComponent& c : o.components) {
      if (c.type->name == "MeshRenderer") drawn = true;
      if (c.type->name != "MeshFilter") continue;
      for (const TemplateField& f : c.fields) {
        if (f.field->name == "mesh" && f.value.is_object() &&
            (f.value.value("asset", "") == "mesh/box" || f.value.value("asset", "") == "mesh/cube")) {
          box = true;
        }
      }
    }
    if (box && drawn) AddBoxFaces(world[i], path[i], faces);
  }
  return faces;
}

// Pairs of faces in one plane (within 2 mm), facing the same way, sharing more than 5 mm across.
std::vector<std::string> CoplanarOverlaps(const std::vector<Face>& faces) {
  // Grouping by the normal in steps of 0.01 avoids comparing every pair. Opposite faces get
  // different keys, so the top of one box is not compared with the underside of the box on it.
  std::map<std::tuple<int, int, int>, std::vector<const Face*>> byNormal;
  for (const Face& f : faces) {
    byNormal[{int(std::lround(f.normal.x * 100)), int(std::lround(f.normal.y * 100)),
              int(std::lround(f.normal.z * 100))}]
        .push_back(&f);
  }
  std::vector<std::string> found;
  for (auto& [key, group] : byNormal) {
    // With the offsets sorted, the inner loop can stop at the first face too far away. For 0.500,
    // 0.501 and 0.510 the first is paired with the second, and the third ends the search.
    std::sort(group.begin(), group.end(), [](const Face* a, const Face* b) { return a->offset < b->offset; });
    for (size_t i = 0; i < group.size(); ++i) {
      for (size_t j = i + 1; j < group.size() && group[j]->offset - group[i]->offset < 0.002f; ++j) {
        const Face& a = *group[i];
        const Face& b = *group[j];
        // The group key is coarse, so the directions are compared again. This limit lets through
        // differences of about a quarter of a degree.
        if (glm::dot(a.normal, b.normal) < 0.99999f) continue;
        const float width = OverlapWidth(a, b) * 2;
        if (width > 0.005f) {
          std::ostringstream s;
          s << a.what << " and " << b.what << " share " << width << " m of a plane at " << a.centre.x << ", "
            << a.centre.y << ", " << a.centre.z;
          found.push_back(s.str());
        }
      }
    }
  }
  return found;
}

// Reads the scene names from the level catalogue, so a stage added there is checked without a
// change to this test.
std::vector<std::string> CatalogueScenes(const fs::path& assets) {
  std::ifstream in(assets / "data/level_list.json");
  const Json list = Json::parse(in);
  std::vector<std::string> scenes;
  for (const Json& level : list["fields"]["levels"]) scenes.push_back(level["sceneName"].get<std::string>());
  return scenes;
}

// Without the environment variable the path is relative, so the test has to be started in the
// folder that contains assets.
fs::path AssetsFolder() {
  const char* env = std::getenv("VEXO_ASSETS");
  return env ? fs::path(env) : fs::path("assets");
}

TEST(CourseSurfaces, NoTwoFacesOfAStageShareAPlaneWhereTheyOverlap) {
  // Registration comes before parsing, because BoxFaces recognises components by their registered
  // type names.
  RegisterGameTypes();
  LoadPhysicsSettings();  // the layer names
  const fs::path assets = AssetsFolder();
  const std::vector<std::string> scenes = CatalogueScenes(assets);
  ASSERT_GE(scenes.size(), 2u);
  for (const std::string& name : scenes) {
    const auto scene = SceneTemplate::ParseFile(assets / "scenes" / (name + ".json"), "scenes/" + name + ".json");
    const std::vector<Face> faces = BoxFaces(*scene);
    // Without this minimum, a scene whose boxes went unrecognised would yield no overlaps and pass
    // unnoticed.
    EXPECT_GT(faces.size(), 100u) << name << ": the course's boxes were not found";
    const std::vector<std::string> found = CoplanarOverlaps(faces);
    std::string first;
    // The message lists at most six pairs to stay readable, while the count beside it covers them
    // all.
    for (size_t k = 0; k < found.size() && k < 6; ++k) first += "\n  " + found[k];
    EXPECT_TRUE(found.empty()) << name << ": " << found.size() << " pairs:" << first;
  }
}

// The finder itself: a table of two boxes, side by side, stacked and overlapping.
TEST(CourseSurfaces, TheFinderTellsOverlappingFacesFromTouchingAndStackedOnes) {
  auto box = [](glm::vec3 centre, glm::vec3 size, float yaw = 0) {
    std::vector<Face> faces;
    // Read from the right: the unit box is scaled, then turned about Y, then moved, so the size
    // applies along the box's own axes.
    AddBoxFaces(glm::translate(glm::mat4(1), centre) * glm::rotate(glm::mat4(1), glm::radians(yaw), {0, 1, 0}) *
                    glm::scale(glm::mat4(1), size),
                "box", faces);
    return faces;
  };
  struct Case {
    const char* what;
    glm::vec3 centre, size;
    float yaw;
    bool flagged;
  };
  // The first box reaches from -5 to 5 in z, with its top at 0.5. A tile centred at z = 9 starts
  // at 4 and shares a metre of that top; at z = 10 it starts at 5 and only touches. Raised by
  // 0.01, the turned tile is beyond the 2 mm limit. The 10 m strip is hidden inside except for its
  // ends, which lie in the planes z = -5 and 5; at 9.8 m they stop at 4.9.
  const Case cases[] = {
      {"overlapping tiles, tops in one plane", {0, 0, 9}, {4, 1, 10}, 0, true},
      {"a turned tile over the end of the first", {0, 0, 9.5f}, {4, 1, 10}, 6, true},
      {"the same turned tile a centimetre up", {0, 0.01f, 9.5f}, {4, 1, 10}, 6, false},
      {"tiles end to end", {0, 0, 10}, {4, 1, 10}, 0, false},
      {"a tile on top of the first", {0, 1, 0}, {4, 1, 10}, 0, false},
      {"a strip inside, its ends flush with the first's", {0, 0.2f, 0}, {2, 0.2f, 10}, 0, true},
      {"a strip inside, short of the first's ends", {0, 0.2f, 0}, {2, 0.2f, 9.8f}, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<Face> faces = box({0, 0, 0}, {4, 1, 10});
    const std::vector<Face> other = box(c.centre, c.size, c.yaw);
    // The faces of one box all have different normals, so whatever is found must be between the
    // two boxes.
    faces.insert(faces.end(), other.begin(), other.end());
    EXPECT_EQ(!CoplanarOverlaps(faces).empty(), c.flagged) << c.what;
  }
}

}  // namespace
}  // namespace vexo
