#pragma once
// Wireframes of every physics collider over the 3D view, toggled with a key
// (F3 by default), for checking that what a body hits is what the player
// sees; authored Bezier paths are drawn with them. Headless the lines are
// still built, so the toggle can be tested.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/path/BezierPath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"

namespace vexo {

struct DebugLine {
  Vector3 from{0};
  Vector3 to{0};
  Color color;
};

// Colours tell the collider kinds apart at a glance.
struct ColliderDebugColors {
  static constexpr Color staticCollider{0.2f, 1.0f, 0.3f, 1};
  static constexpr Color dynamicBody{1.0f, 0.9f, 0.2f, 1};
  static constexpr Color sleepingBody{0.6f, 0.6f, 0.6f, 1};
  static constexpr Color trigger{0.2f, 0.8f, 1.0f, 1};
  static constexpr Color path{1.0f, 0.3f, 0.9f, 1};
  static constexpr Color pathHandle{0.6f, 0.2f, 0.55f, 1};
};

// Segments in world space: a box's 12 edges, three great circles of a
// sphere (`circleSegments` each), the edges of a mesh's triangles.
void AppendColliderLines(const ColliderShape& shape, std::vector<DebugLine>& out, int circleSegments = 24);

// The sampled curve of a path, and a line from each anchor to its handles.
void AppendPathLines(const BezierPath& path, std::vector<DebugLine>& out);

class ColliderDebugDraw;
ColliderDebugDraw& InstallColliderDebugDraw(World& world);

class ColliderDebugDraw : public WorldSystem {
 public:
  explicit ColliderDebugDraw(World& world);
  ~ColliderDebugDraw() override;

  KeyCode toggleKey = KeyCode::F3;
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  // The wireframe of the latest frame (empty while hidden).
  const std::vector<DebugLine>& lines() const { return lines_; }

  void AfterUpdate() override;
  void AfterLateUpdate() override;
  void Shutdown() override;

  struct Gpu;

 private:
  friend ColliderDebugDraw& InstallColliderDebugDraw(World& world);
  void Draw(int width, int height);

  World& world_;
  bool visible_ = false;
  std::vector<DebugLine> lines_;
  int overlayToken_ = 0;
  Gpu* gpu_ = nullptr;
};

// Adds the debug drawing to `world` (drawn through the render system's
// overlay passes when there is a window). Install after the render system.
ColliderDebugDraw& InstallColliderDebugDraw(World& world);

}  // namespace vexo
