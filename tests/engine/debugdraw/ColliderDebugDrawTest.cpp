// The collider wireframe: F3 shows and hides it, its segments sit on the
// colliders' real placement, and in a window it is drawn over the 3D view.
#include <gtest/gtest.h>

#include "engine/debugdraw/ColliderDebugDraw.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputTypes.h"
#include "engine/path/PathCreator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"

namespace vexo {
namespace {

// Compares by distance, with an absolute tolerance suited to the unit-sized shapes used here.
bool Near(Vector3 a, Vector3 b) { return glm::length(a - b) < 1e-4f; }

// Gives each test a world with scripted input and physics. The wireframe and the renderer are left
// for the tests to install, since some need only the line list.
struct DebugDrawFixture : ::testing::Test {
  World world;
  ScriptedInput* script = nullptr;
  void SetUp() override {
    RegisterInputTypes();
    RegisterPhysicsTypes();
    auto& input = world.AddSystem(std::make_unique<InputSystem>(world));
    auto s = std::make_unique<ScriptedInput>();
    // Taken before the move below, which leaves s null. The pointer does not own the source, so it
    // is usable only as long as the input system keeps that source.
    script = s.get();
    input.SetSource(std::move(s));
    InstallPhysics(world);
  }
  void Frame() { world.RunFrame(1.0 / 60); }
  // Runs one frame with the key down, so the press edge is seen, and one with it up, so that a
  // later tap makes a new edge. A tap therefore costs two frames.
  void Tap(KeyCode key) {
    script->Press(key);
    Frame();
    script->Release(key);
    Frame();
  }
  GameObject* Box(Vector3 at, Vector3 size) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->SetPosition(at);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
  }
};

TEST_F(DebugDrawFixture, TheKeyTogglesTheWireframeWhichFollowsTheColliders) {
  ColliderDebugDraw& draw = InstallColliderDebugDraw(world);
  GameObject* box = Box({0, 0, 0}, Vector3(1));
  GameObject* ball = GameObject::Create("Ball");
  ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
  Frame();
  EXPECT_FALSE(draw.visible());
  EXPECT_TRUE(draw.lines().empty());

  script->Press(KeyCode::F3);
  Frame();
  EXPECT_TRUE(draw.visible());
  // Twelve box edges and 72 sphere segments, 84 lines in all.
  EXPECT_EQ(draw.lines().size(), 12u + 3u * 24u);
  Frame();  // held: no second toggle
  EXPECT_TRUE(draw.visible());
  // The key has to be seen as up before the Tap further down can count as a new press.
  script->Release(KeyCode::F3);
  Frame();

  ball->SetActive(false);
  Frame();
  EXPECT_EQ(draw.lines().size(), 12u) << "a deactivated collider leaves the drawing at once";
  // Disables the component alone, while its object stays active; either switch must remove the
  // lines.
  box->GetComponent<BoxCollider>()->SetEnabled(false);
  Frame();
  EXPECT_TRUE(draw.lines().empty());

  Tap(KeyCode::F3);
  EXPECT_FALSE(draw.visible());
  // Brings a collider back first, so that the empty list below is due to the hidden state and not
  // to a lack of colliders.
  box->GetComponent<BoxCollider>()->SetEnabled(true);
  Frame();
  EXPECT_TRUE(draw.lines().empty()) << "hidden, nothing is built";
}

TEST_F(DebugDrawFixture, AuthoredPathsAreDrawnWithTheColliders) {
  ColliderDebugDraw& draw = InstallColliderDebugDraw(world);
  RegisterPathTypes();
  GameObject* route = GameObject::Create("Route");
  auto* path = route->AddComponent<PathCreator>();
  // Seven points make two cubic segments that share the anchor at z = 3. They all lie on the z
  // axis between 0 and 6, so the curve and its handle lines must stay there too, which the loop
  // below relies on.
  path->SetControlPoints({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}, {0, 0, 5}, {0, 0, 6}}, false);
  Tap(KeyCode::F3);
  ASSERT_TRUE(draw.visible());
  // Two segments: the sampled curve plus one line from each end anchor to its handle.
  const size_t expected = 2u * BezierPath::kDefaultSamplesPerSegment + 2u * 2u;
  ASSERT_EQ(draw.lines().size(), expected);
  size_t curve = 0;
  for (const DebugLine& l : draw.lines()) {
    EXPECT_NEAR(l.from.x, 0, 1e-5f);
    EXPECT_TRUE(l.to.z >= -1e-5f && l.to.z <= 6 + 1e-5f);
    // Colour separates the curve samples from the four handle lines, which use a different one.
    curve += l.color == ColliderDebugColors::path ? 1 : 0;
  }
  EXPECT_EQ(curve, 2u * BezierPath::kDefaultSamplesPerSegment);
  route->SetActive(false);
  Frame();
  EXPECT_TRUE(draw.lines().empty());
}

TEST(ColliderLines, SegmentsLieOnTheShapeInItsWorldPlacement) {
  CollisionMesh tri;
  tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // With three vertices, index 7 lies past the end of the list, so the triangle has to be dropped
  // before its corners are read. The good triangle alone gives the mesh its three segments.
  tri.triangles = {0, 1, 2, 0, 1, 7};  // the second triangle is broken and skipped
  // A quarter turn swaps the box's x and z extents in the world, from 2 and 6 to 6 and 2, so lines
  // built without the rotation would fail the check.
  const Quaternion turn = Quat::Euler(0, 90, 0);
  struct Case {
    const char* name;
    ColliderShape shape;
    size_t segments;
    // Every endpoint, brought back into the shape's frame, must pass this.
    bool (*onShape)(Vector3 local);
  };
  ColliderShape box;
  box.kind = ColliderShape::Kind::Box;
  box.size = {2, 4, 6};
  box.position = {10, 0, 0};
  box.rotation = turn;
  ColliderShape sphere;
  sphere.kind = ColliderShape::Kind::Sphere;
  // For a sphere the size is the radius: the case below expects endpoints 3 units from the centre.
  sphere.size = Vector3(3);
  sphere.position = {0, 5, 0};
  // Selects the dynamic colour checked at the end; the box leaves the flag at its default and is
  // expected in the static colour.
  sphere.isStatic = false;
  ColliderShape mesh;
  mesh.kind = ColliderShape::Kind::Mesh;
  // The shape only points to the mesh data, so tri must outlive it and the copy held in cases.
  mesh.mesh = &tri;
  // Scales the vertices: {1, 0, 0} becomes {2, 0, 0}, as the onShape test expects.
  mesh.size = {2, 1, 2};
  mesh.position = {0, -1, 0};
  mesh.isTrigger = true;
  const Case cases[] = {
      {"box", box, 12,
       [](Vector3 p) { return std::abs(std::abs(p.x) - 1) < 1e-4f && std::abs(std::abs(p.y) - 2) < 1e-4f &&
                              std::abs(std::abs(p.z) - 3) < 1e-4f; }},
      {"sphere", sphere, 72, [](Vector3 p) { return std::abs(glm::length(p) - 3) < 1e-4f; }},
      {"mesh", mesh, 3,
       [](Vector3 p) { return Near(p, {0, 0, 0}) || Near(p, {2, 0, 0}) || Near(p, {0, 0, 2}); }},
  };
  for (const Case& c : cases) {
    std::vector<DebugLine> lines;
    AppendColliderLines(c.shape, lines);
    ASSERT_EQ(lines.size(), c.segments) << c.name;
    for (const DebugLine& l : lines) {
      for (Vector3 p : {l.from, l.to}) {
        // Undoes the placement in reverse order, position first and then rotation. Swapping the
        // two would turn the offset as well.
        const Vector3 local = glm::inverse(c.shape.rotation) * (p - c.shape.position);
        EXPECT_TRUE(c.onShape(local)) << c.name << " endpoint " << p.x << "," << p.y << "," << p.z;
      }
      // Rules out segments of no length, which would pass the onShape test without drawing
      // anything.
      EXPECT_GT(glm::length(l.to - l.from), 1e-3f) << c.name;
    }
  }
  // Box edges are the edges, not diagonals: each is as long as one side.
  std::vector<DebugLine> edges;
  AppendColliderLines(box, edges);
  int sides[3] = {0, 0, 0};
  for (const DebugLine& l : edges) {
    const float len = glm::length(l.to - l.from);
    // The sides 2, 4 and 6 differ, so a length identifies its axis. A face diagonal such as the
    // root of 4 + 16, about 4.47, matches none of them and would leave a count short of 4.
    for (int i = 0; i < 3; ++i) sides[i] += std::abs(len - box.size[i]) < 1e-4f;
  }
  EXPECT_EQ(sides[0], 4);
  EXPECT_EQ(sides[1], 4);
  EXPECT_EQ(sides[2], 4);
  // Kinds are told apart by colour.
  std::vector<DebugLine> s, m;
  AppendColliderLines(sphere, s);
  AppendColliderLines(mesh, m);
  EXPECT_EQ(edges[0].color.g, ColliderDebugColors::staticCollider.g);
  EXPECT_EQ(s[0].color.b, ColliderDebugColors::dynamicBody.b);
  EXPECT_EQ(m[0].color.b, ColliderDebugColors::trigger.b);
}

TEST_F(DebugDrawFixture, InAWindowTheEdgesAreDrawnAndTheFacesAreNot) {
  RegisterRenderTypes();
  RenderOptions options;
  options.vsync = false;
  options.screenshotPath = std::string(VEXO_BINARY_DIR) + "/debugdraw_test.png";  // kept for a look
  RenderSystem* render = nullptr;
  try {
    render = &world.AddSystem(std::make_unique<RenderSystem>(world, options));
  } catch (const std::exception& e) {
    // Leaves the test as skipped on machines without a display, and keeps the code below from
    // using a null render pointer.
    GTEST_SKIP() << "no GL context can be created here (" << e.what() << ")";
  }
  ColliderDebugDraw& draw = InstallColliderDebugDraw(world);
  GameObject* camGo = GameObject::Create("Camera");
  camGo->SetTag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  // Black has no green in it, so a green pixel can only come from the lines.
  cam->backgroundColor = {0, 0, 0, 1};
  // Its front face lies at z = 5 and spans -1 to 1 in x and y, which is where the points tested
  // below come from.
  Box({0, 0, 6}, Vector3(2));

  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
  // Green within a pixel of the projected point (lines are one pixel wide).
  auto greenNear = [&](Vector3 worldPoint) {
    const Vector3 sp = cam->WorldToScreenPoint(worldPoint);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = int(sp.x) + dx, y = int(sp.y) + dy;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        // Screen y counts up from the bottom while the rows are stored from the top: in a picture
        // 100 high, y = 0 is row 99. A pixel takes four bytes.
        const std::uint8_t* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
        if (p[1] > 200 && p[0] < 120 && p[2] < 120) return true;
      }
    }
    return false;
  };
  // The first point is the middle of the lower front edge. The second projects to the middle of
  // the front face, where no edge passes.
  const Vector3 frontBottomEdge{0, -1, 5}, boxCentre{0, 0, 6};
  Frame();
  ASSERT_TRUE(render->ReadLastFrame(pixels, width, height));
  // Checked before the key press so that green found later is known to come from the wireframe.
  EXPECT_FALSE(greenNear(frontBottomEdge)) << "hidden until the key is pressed";

  script->Press(KeyCode::F3);
  Frame();
  ASSERT_TRUE(draw.visible());
  ASSERT_TRUE(render->ReadLastFrame(pixels, width, height));
  EXPECT_TRUE(greenNear(frontBottomEdge));
  EXPECT_TRUE(greenNear({1, 0, 5}));
  EXPECT_FALSE(greenNear(boxCentre)) << "a wireframe, not a filled box";
  EXPECT_EQ(Screen::width(), width);
}

}  // namespace
}  // namespace vexo
