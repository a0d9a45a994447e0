/*
 * Builds coloured world-space line segments for physics colliders and authored paths, then draws
 * them over the camera's view with a small GL program. The late-update hook refills the line list
 * while the overlay is visible, and the overlay pass only uploads and draws that list. The GL
 * objects are made on the first pass that has lines to show and released at shutdown. The
 * installer registers both the system and its pass; without a window it skips the pass, and the
 * lines are still built.
 */
#include "engine/debugdraw/ColliderDebugDraw.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/path/PathCreator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/GLUtil.h"
#include "engine/render/RenderSystem.h"

namespace vexo {

namespace {

Color ShapeColor(const ColliderShape& s) {
  // The trigger test comes first, so a static trigger shows the trigger colour; sleeping matters
  // only for dynamic shapes.
  if (s.isTrigger) return ColliderDebugColors::trigger;
  if (s.isStatic) return ColliderDebugColors::staticCollider;
  return s.sleeping ? ColliderDebugColors::sleepingBody : ColliderDebugColors::dynamicBody;
}

}  // namespace

void AppendColliderLines(const ColliderShape& s, std::vector<DebugLine>& out, int circleSegments) {
  const Color c = ShapeColor(s);
  auto place = [&](Vector3 local) { return s.position + s.rotation * local; };
  auto line = [&](Vector3 a, Vector3 b) { out.push_back({place(a), place(b), c}); };
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const Vector3 h = s.size * 0.5f;
      // Bits 0, 1 and 2 of i pick the sign on x, y and z: corner 5 is (+h.x, -h.y, +h.z).
      auto corner = [&](int i) { return Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z); };
      // Corners whose indices differ in one bit share an edge.
      for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
          // Starting only where the bit is clear emits each edge once: 8 * 3 pairs, halved, is 12.
          if (!(i & bit)) line(corner(i), corner(i | bit));
        }
      }
      break;
    }
    case ColliderShape::Kind::Sphere: {
      // A sphere keeps its radius in size.x, whereas a box has full edge lengths in size.
      const float r = s.size.x;
      const int n = std::max(circleSegments, 3);
      for (int axis = 0; axis < 3; ++axis) {
        auto point = [&](int k) {
          const float a = Mathf::PI * 2.0f * float(k) / float(n);
          const float u = std::cos(a) * r, v = std::sin(a) * r;
          return axis == 0 ? Vector3(0, u, v) : axis == 1 ? Vector3(u, 0, v) : Vector3(u, v, 0);
        };
        // point(n) lands back on point(0), which closes the circle.
        for (int k = 0; k < n; ++k) line(point(k), point(k + 1));
      }
      break;
    }
    case ColliderShape::Kind::Mesh:
    case ColliderShape::Kind::ConvexMesh: {
      if (!s.mesh) break;
      const auto& v = s.mesh->vertices;
      const auto& t = s.mesh->triangles;
      // For meshes size acts as a per-axis scale, applied before place rotates and moves the
      // vertex.
      auto vertex = [&](int i) { return v[size_t(i)] * s.size; };
      // Written as i + 2 < size so that an empty list cannot underflow and a trailing partial
      // triangle is ignored.
      for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const int a = t[i], b = t[i + 1], d = t[i + 2];
        if (std::min({a, b, d}) < 0 || size_t(std::max({a, b, d})) >= v.size()) continue;
        line(vertex(a), vertex(b));
        line(vertex(b), vertex(d));
        line(vertex(d), vertex(a));
      }
      break;
    }
  }
}

void AppendPathLines(const BezierPath& path, std::vector<DebugLine>& out) {
  const std::vector<Vector3> curve = path.SampledPoints();
  for (size_t i = 1; i < curve.size(); ++i) out.push_back({curve[i - 1], curve[i], ColliderDebugColors::path});
  const std::vector<Vector3>& p = path.points();
  for (int s = 0; s < path.segmentCount(); ++s) {
    out.push_back({p[size_t(s * 3)], p[size_t(s * 3 + 1)], ColliderDebugColors::pathHandle});
    // Points run anchor, handle, handle, anchor, advancing three per segment. On a closed path the
    // modulo wraps: with 6 points, segment 1 ends at 6 % 6 = 0, the first anchor.
    out.push_back({p[size_t(s * 3 + 3) % p.size()], p[size_t(s * 3 + 2)], ColliderDebugColors::pathHandle});
  }
}

// The line program and buffer, made on the first drawn frame.
struct ColliderDebugDraw::Gpu {
  GLuint program = 0, vao = 0, vbo = 0;
  GLint viewProjection = -1;
  // Stops later frames from compiling again and logging the same error.
  bool failed = false;
};

ColliderDebugDraw::ColliderDebugDraw(World& world) : world_(world) {}

// Frees only the struct; the GL objects are deleted by Shutdown, while the context exists.
ColliderDebugDraw::~ColliderDebugDraw() { delete gpu_; }

void ColliderDebugDraw::SetVisible(bool visible) {
  visible_ = visible;
  // Hiding empties the list at once; showing leaves it empty until the next AfterLateUpdate.
  if (!visible_) lines_.clear();
}

void ColliderDebugDraw::AfterUpdate() {
  if (Input::GetKeyDown(toggleKey)) SetVisible(!visible_);
}

void ColliderDebugDraw::AfterLateUpdate() {
  lines_.clear();
  if (!visible_) return;
  PhysicsWorld* physics = world_.GetSystem<PhysicsWorld>();
  if (physics) {
    for (const ColliderShape& s : physics->GetColliderShapes()) AppendColliderLines(s, lines_);
  }
  for (const PathCreator* creator : PathCreator::activePaths()) {
    // activePaths() is not tied to a world, so paths belonging to other worlds are left out here.
    if (creator->gameObject()->world() == &world_) AppendPathLines(creator->path(), lines_);
  }
}

void ColliderDebugDraw::Draw(int width, int height) {
  Camera* camera = Camera::main();
  if (!visible_ || lines_.empty() || !camera) return;
  if (!gpu_) gpu_ = new Gpu;
  if (gpu_->failed) return;
  if (!gpu_->program) {
    std::string error;
    gpu_->program = GL::CompileProgram(
        "layout(location = 0) in vec3 aPosition;\n"
        "layout(location = 1) in vec4 aColor;\n"
        "uniform mat4 uViewProjection;\n"
        "out vec4 vColor;\n"
        "void main() { vColor = aColor; gl_Position = uViewProjection * vec4(aPosition, 1.0); }\n",
        "in vec4 vColor;\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = vColor; }\n",
        &error);
    if (!gpu_->program) {
      gpu_->failed = true;
      Log::Error("collider debug drawing is off: " + error);
      return;
    }
    gpu_->viewProjection = glGetUniformLocation(gpu_->program, "uViewProjection");
    glGenVertexArrays(1, &gpu_->vao);
    glGenBuffers(1, &gpu_->vbo);
    glBindVertexArray(gpu_->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->vbo);
    glEnableVertexAttribArray(0);
    // Each vertex is 7 floats, position then colour: stride 28 bytes, colour at byte 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  }
  std::vector<float> vertices;
  vertices.reserve(lines_.size() * 14);
  for (const DebugLine& l : lines_) {
    for (const Vector3& p : {l.from, l.to}) {
      vertices.insert(vertices.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    }
  }
  // Draws within the camera's rectangle so the lines match its image; the full-window viewport is
  // set again at the end.
  const PixelRect rect = camera->pixelRect();
  glViewport(rect.x, rect.y, rect.width, rect.height);
  // Seen through the world on purpose: buried or hidden colliders are the interesting ones.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(gpu_->program);
  const Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
  glUniformMatrix4fv(gpu_->viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glBindVertexArray(gpu_->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu_->vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_LINES, 0, GLsizei(lines_.size() * 2));
  glBindVertexArray(0);
  glViewport(0, 0, width, height);
}

void ColliderDebugDraw::Shutdown() {
  // The pass holds a reference to this object, so it goes first. Token 0 means no pass, so a
  // second Shutdown does not remove it again.
  if (RenderSystem* rs = world_.GetSystem<RenderSystem>(); rs && overlayToken_) rs->RemoveOverlayPass(overlayToken_);
  overlayToken_ = 0;
  // The GL objects go only while the render system's context still exists.
  if (gpu_ && gpu_->program && SDL_GL_GetCurrentContext()) {
    glDeleteProgram(gpu_->program);
    glDeleteBuffers(1, &gpu_->vbo);
    glDeleteVertexArrays(1, &gpu_->vao);
  }
  delete gpu_;
  gpu_ = nullptr;
}

ColliderDebugDraw& InstallColliderDebugDraw(World& world) {
  // Installing twice returns the first instance, so no second pass or key toggle appears.
  if (ColliderDebugDraw* existing = world.GetSystem<ColliderDebugDraw>()) return *existing;
  ColliderDebugDraw& draw = world.AddSystem(std::make_unique<ColliderDebugDraw>(world));
  // Looked up only once, here: a render system added later would get no pass.
  RenderSystem* rs = world.GetSystem<RenderSystem>();
  // Under the UI (order 100) so menus stay readable.
  if (rs && !rs->headless()) draw.overlayToken_ = rs->AddOverlayPass(50, [&draw](int w, int h) { draw.Draw(w, h); });
  return draw;
}

}  // namespace vexo
