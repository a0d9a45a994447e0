// Built-in meshes (closed, outward-facing, reachable as assets) and camera projections.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/World.h"

namespace vexo {
namespace {

// Checks the geometry and camera maths that drawing rests on, then a whole frame loop without a
// display. Built-in meshes come through AssetDatabase and are tested for size and winding, while
// small JSON files written to a temporary directory exercise Mesh::LoadFile. The camera test sends
// points from world to screen and back under a known Screen size. The headless test feeds a
// recorded input file through InstallRenderAndInput, runs two frames and reads back what was
// recorded. Screen's size is set through static calls, so the tests that depend on it set it
// themselves.
TEST(MeshTest, BuiltInShapesWindClockwiseOutwardAndAreAssets) {
  RegisterRenderTypes();
  struct Case {
    const char* path;
    Vector3 size;
  };
  const Case cases[] = {{"mesh/box", {1, 1, 1}},    {"mesh/sphere", {1, 1, 1}},   {"mesh/cylinder", {1, 2, 1}},
                        {"mesh/cone", {1, 1, 1}},   {"mesh/plane", {10, 0, 10}},  {"mesh/quad", {1, 1, 0}},
                        {"mesh/wedge", {1, 1, 1}},  {"mesh/torus", {1, 0.2f, 1}}, {"mesh/rounded_box", {1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto mesh = AssetDatabase::Load<Mesh>(c.path);
    ASSERT_TRUE(mesh);
    // The winding loop below looks up normals by vertex index, so there must be one for each
    // vertex.
    EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
    EXPECT_EQ(mesh->triangles.size() % 3, 0u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(mesh->bounds.size()[k], c.size[k], 1e-4);
    // Clockwise seen from the front: (b-a)×(c-a) points the way the normals do.
    int inward = 0;
    for (size_t i = 0; i < mesh->triangles.size(); i += 3) {
      const Vector3& a = mesh->vertices[mesh->triangles[i]];
      const Vector3& b = mesh->vertices[mesh->triangles[i + 1]];
      const Vector3& d = mesh->vertices[mesh->triangles[i + 2]];
      const Vector3 n = mesh->normals[mesh->triangles[i]];
      // Only the sign counts, so a smooth normal that leans away from its face still passes. A
      // triangle with no area gives zero and is not counted as inward.
      if (glm::dot(glm::cross(b - a, d - a), n) < 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
  // An unknown shape is an exception, not a null pointer.
  EXPECT_THROW(AssetDatabase::Load<Mesh>("mesh/no_such_shape"), AssetError);
}

TEST(MeshTest, MeshFilesLoadAndBadOnesNameTheProblem) {
  RegisterRenderTypes();
  const auto dir = std::filesystem::temp_directory_path() / "vexo_mesh_test";
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const char* text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path reaches the loader.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  auto ok = Mesh::LoadFile(write("tri.json", R"({"format": "vexo-mesh/1", "vertices": [0,0,0, 0,1,0, 1,0,0],
      "colors": [1,0,0,1, 0,1,0,1, 0,0,1,1], "triangles": [0, 1, 2]})"));
  EXPECT_EQ(ok->vertices.size(), 3u);
  EXPECT_EQ(ok->normals.size(), 3u);  // made from the triangle
  // The edges from the first corner are (0,1,0) and (1,0,0), and their cross product is (0,0,-1),
  // so the generated normal faces -z.
  EXPECT_NEAR(ok->normals[0].z, -1, 1e-5);
  // Indices 1 and 2 point past the single vertex.
  EXPECT_THROW(Mesh::LoadFile(write("bad1.json", R"({"format": "vexo-mesh/1", "vertices": [0,0,0], "triangles": [0, 1, 2]})")), AssetError);
  // Two numbers cannot make a vertex, which takes three.
  EXPECT_THROW(Mesh::LoadFile(write("bad2.json", R"({"format": "vexo-mesh/1", "vertices": [0,0], "triangles": []})")), AssetError);
  EXPECT_THROW(Mesh::LoadFile(write("bad3.json", R"({"format": "other"})")), AssetError);
  std::filesystem::remove_all(dir);
}

TEST(CameraTest, ScreenAndWorldPointsRoundTripAndMainIsTagged) {
  World world;
  Screen::SetSize(1280, 720);
  GameObject* go = GameObject::Create("Cam");
  go->SetTag("MainCamera");
  auto* cam = go->AddComponent<Camera>();
  go->transform()->SetPosition({1, 2, -10});
  go->transform()->SetEulerAngles({10, 20, 0});
  EXPECT_EQ(Camera::main(), cam);
  // The centre of the screen looks straight ahead.
  Ray ray = cam->ScreenPointToRay({640, 360, 0});
  EXPECT_NEAR(glm::dot(ray.direction, go->transform()->forward()), 1, 1e-4);
  const Vector3 point{3, 1, 5};
  // The z of the screen point carries the distance ahead, which ScreenToWorldPoint needs to find
  // the same point again.
  const Vector3 screen = cam->WorldToScreenPoint(point);
  const Vector3 back = cam->ScreenToWorldPoint(screen);
  EXPECT_NEAR(glm::length(back - point), 0, 1e-3);
  // A point to the right of the camera lands on the right half; z is the distance ahead.
  const Vector3 right = cam->WorldToScreenPoint(go->transform()->position() + go->transform()->forward() * 5.0f +
                                                go->transform()->right());
  EXPECT_GT(right.x, 640);
  // The step to the right is at right angles to forward, so it leaves the distance ahead at 5.
  EXPECT_NEAR(right.z, 5, 1e-3);
  // A letterboxed viewport maps into its own rectangle.
  cam->rect = {0, 0.1f, 1, 0.8f};
  // A tenth of 720 is 72 and eight tenths are 576.
  EXPECT_EQ(cam->pixelRect(), (PixelRect{0, 72, 1280, 576}));
  // The middle of that rectangle is 72 + 288 = 360, so a point straight ahead keeps the height it
  // had on the full screen.
  EXPECT_NEAR(cam->WorldToScreenPoint(go->transform()->position() + go->transform()->forward()).y, 360, 1e-2);
  go->SetTag("Untagged");
  // Camera::main() follows the current tag, so retagging the object is enough to leave no main
  // camera.
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

// Headless: the null renderer draws nothing and needs no display, input
// still replays and records, and effects still run.
TEST(HeadlessRenderTest, NullRendererRunsEverythingButDraws) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "vexo_headless_render";
  fs::create_directories(dir);
  {
    std::ofstream rec(dir / "in.jsonl");
    // After the header, each line is one frame: key 32 is held in the first and nothing in the
    // second. That gives Space going down on the first RunFrame and up on the second.
    rec << R"({"format":"vexo-input/1"})" << "\n{\"k\":[32]}\n{}\n";
  }
  World world;
  RegisterRenderTypes();
  RenderOptions options;
  options.headless = true;
  options.width = 800;
  options.height = 600;
  options.inputFile = (dir / "in.jsonl").string();
  options.recordFile = (dir / "out.jsonl").string();
  InstallRenderAndInput(world, options);
  auto* render = world.GetSystem<RenderSystem>();
  ASSERT_TRUE(render);
  EXPECT_TRUE(render->headless());
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 600);
  GameObject* go = GameObject::Create("fx");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->rateOverTime = 60;
  world.RunFrame(1.0 / 60);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  world.RunFrame(1.0 / 60);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  // 60 particles a second over two frames of 1/60 s make two.
  EXPECT_EQ(ps->particleCount(), 2);
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  EXPECT_FALSE(render->ReadLastFrame(pixels, w, h));
  EXPECT_EQ(render->stats().drawCalls, 0);
  // Recording ends before the file is opened for reading, so the line count is taken from finished
  // output.
  world.GetSystem<InputSystem>()->StopRecording();
  std::ifstream out(dir / "out.jsonl");
  std::string line;
  int lines = 0;
  while (std::getline(out, line)) ++lines;
  EXPECT_EQ(lines, 3);  // header and two frames
  // Replaces the 800 by 600 set through the options, so that it does not carry over into later
  // tests.
  Screen::SetSize(1280, 720);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vexo
