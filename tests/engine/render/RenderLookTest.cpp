// The scene-wide look on a real GL frame: distance fog, the sky gradient, and
// a surface colour made of material colour x vertex colours x texture.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "tests/kit/gl/GLKit.h"

namespace vexo {
namespace {

// Renders small scenes through the real render system and checks pixels read back from the frame
// against colours worked out by hand. SetUp resets the global render settings and adds a renderer
// and a sky-clearing camera to the world; each test then sets its own look, places objects, calls
// Draw and samples the result. Draw must come before any sampling, because At and AtWorld read the
// pixel buffer and size it fills. Most surfaces use the Unlit material, so no light has to be set
// up.
class RenderLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    RenderSettings::Reset();
    std::string why;
    render = test::TryAddRenderSystem(world, "render_look_test.png", why);
    // The skip returns from SetUp here, so neither the camera setup below nor the test body runs
    // with a null renderer.
    if (!render) GTEST_SKIP() << "no GL context can be created here (" << why << ")";
    GameObject* camGo = GameObject::Create("Camera");
    camGo->SetTag("MainCamera");
    cam = camGo->AddComponent<Camera>();  // at the origin, looking along +z
    cam->clearFlags = CameraClearFlags::Skybox;
  }
  void TearDown() override { RenderSettings::Reset(); }

  void Box(Vector3 at, std::shared_ptr<Mesh> mesh, Color color, std::shared_ptr<const Texture2D> texture = nullptr) {
    GameObject* go = GameObject::Create("box");
    go->transform()->SetPosition(at);
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto m = std::make_shared<Material>("Unlit");  // no lighting: the colours show as they are
    m->SetColor(color);
    // Without a texture the material is left as made, and the surface is expected to show its
    // other colours unchanged.
    if (texture) m->SetMainTexture(std::move(texture));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  }
  void Draw() {
    world.RunFrame(1.0 / 60);
    ASSERT_TRUE(render->ReadLastFrame(pixels, width, height));
  }
  // The buffer holds rows from the top, so y is flipped: in a frame 720 high, y = 0 reads row 719.
  // The coordinates are not checked and must lie inside the frame. Alpha is not read; it is
  // returned as 1.
  Color At(int x, int y) const {  // y up
    const std::uint8_t* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  Color AtWorld(Vector3 p) const {
    const Vector3 s = cam->WorldToScreenPoint(p);
    return At(int(s.x), int(s.y));
  }
  // The default tolerance of 0.07 is about 18 steps of an 8-bit channel. Alpha is not compared.
  static void ExpectNear(Color got, Color want, const std::string& what, float tol = 0.07f) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
  }

  World world;
  RenderSystem* render = nullptr;
  Camera* cam = nullptr;
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(RenderLookTest, FogBlendsByDistanceAndTheSkyRunsFromBottomToTop) {
  auto& s = RenderSettings::Get();
  s.fog = true;
  s.fogColor = {0, 1, 0, 1};
  // Fog grows linearly between the two distances: a face 20 away gets (20 - 10) / (30 - 10) = 0.5,
  // which turns red into (0.5, 0.5, 0). Faces at 5.5 and beyond 30 test the clamped ends.
  s.fogStartDistance = 10;
  s.fogEndDistance = 30;
  s.skyTopColor = {0, 0, 1, 1};
  s.skyHorizonColor = {1, 0, 0, 1};
  s.skyBottomColor = {0, 0, 0, 1};
  const Color red{1, 0, 0, 1};
  struct Case {
    Vector3 at;        // the front face's centre is 0.5 nearer
    float fogAmount;   // 0 clear .. 1 all fog
  } cases[] = {{{-3, 0, 6}, 0}, {{0, 0, 20.5f}, 0.5f}, {{12, 0, 45}, 1}};
  for (const Case& c : cases) Box(c.at, Mesh::Box(), red);
  Draw();
  for (const Case& c : cases) {
    const Color want = Color::Lerp(red, s.fogColor, c.fogAmount);
    ExpectNear(AtWorld(c.at - Vector3(0, 0, 0.5f)), want, "fog " + std::to_string(c.fogAmount));
  }
  // The sky, in a column with no boxes: horizon colour at eye level, more of
  // the top colour upwards, the bottom colour below.
  const int x = width / 2 - 40;
  // The samples stay two rows inside the frame's edges. The fog is green, so the black expected at
  // the bottom also shows that fog does not tint the sky there.
  const Color top = At(x, height - 2), horizon = At(x, height / 2), bottom = At(x, 2);
  EXPECT_GT(horizon.r, 0.85f);
  EXPECT_LT(horizon.b, 0.15f);
  // The camera looks level, so even the top row sees only part of the way up and may still hold
  // some horizon red.
  EXPECT_GT(top.b, 0.6f);
  EXPECT_LT(top.r, 0.4f);
  ExpectNear(bottom, {0, 0, 0, 1}, "sky bottom");
}

TEST_F(RenderLookTest, SurfaceColourIsMaterialTimesVertexColoursTimesTexture) {
  RenderSettings::Get().fog = false;
  // All four texels are the same, so texture coordinates and filtering cannot change the result.
  const std::uint8_t cyan[] = {0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255};
  auto texture = Texture2D::FromRGBA8(cyan, 2, 2);
  auto yellowMesh = Mesh::Box();
  // One colour is needed per vertex.
  yellowMesh->colors.assign(yellowMesh->vertices.size(), Color(1, 1, 0, 1));
  // The colours multiply per channel: "all three" gives (0.5 x 1 x 0, 1 x 1 x 1, 1 x 0 x 1) = (0,
  // 1, 0).
  struct Case {
    const char* name;
    Vector3 at;
    std::shared_ptr<Mesh> mesh;
    Color material;
    std::shared_ptr<const Texture2D> texture;
    Color expected;
  } cases[] = {
      {"material colour", {-2.4f, 0, 6}, Mesh::Box(), {1, 0.5f, 0.25f, 1}, nullptr, {1, 0.5f, 0.25f, 1}},
      {"vertex colours", {-0.8f, 0, 6}, yellowMesh, {1, 1, 1, 1}, nullptr, {1, 1, 0, 1}},
      {"texture", {0.8f, 0, 6}, Mesh::Box(), {1, 1, 1, 1}, texture, {0, 1, 1, 1}},
      {"all three", {2.4f, 0, 6}, yellowMesh, {0.5f, 1, 1, 1}, texture, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) Box(c.at, c.mesh, c.material, c.texture);
  Draw();
  for (const Case& c : cases) ExpectNear(AtWorld(c.at - Vector3(0, 0, 0.5f)), c.expected, c.name);
}

TEST_F(RenderLookTest, AntiAliasingBlendsAnEdgeAndLeavesFlatAreasAlone) {
  RenderSettings::Get().fog = false;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::white();
  GameObject* go = GameObject::Create("tilted");
  go->transform()->SetPosition({0, 0, 6});
  // The tilt makes the side edges cut pixels at varying fractions; upright edges could fall on
  // pixel borders and leave nothing to blend.
  go->transform()->SetEulerAngles({0, 0, 17});
  go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Box(Vector3(2)));
  auto m = std::make_shared<Material>("Unlit");
  m->SetColor(Color::black());
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  // The same scene is drawn both ways, so only the setting can account for a difference.
  for (bool on : {false, true}) {
    render->SetAntiAliasing(on);
    Draw();
    int between = 0;
    for (int y = height / 2 - 60; y < height / 2 + 60; ++y) {
      for (int x = 0; x < width; ++x) {
        // One channel is enough, as the scene holds only black, white and greys between them.
        const float v = At(x, y).r;
        if (v > 0.1f && v < 0.9f) ++between;
      }
    }
    // The box's slanted sides cross 120 rows: smoothed, most rows get a blended pixel or more.
    if (on) {
      EXPECT_GT(between, 120) << "anti-aliased";
    } else {
      EXPECT_EQ(between, 0) << "without anti-aliasing only black and white";
    }
    // The box is 2 deep around z = 6, so its front face is at z = 5. The tighter tolerance catches
    // smoothing that spills into flat areas.
    ExpectNear(AtWorld({0, 0, 5}), Color::black(), "the box's middle", 0.02f);
    ExpectNear(At(8, height / 2), Color::white(), "the background", 0.02f);
  }
}

TEST_F(RenderLookTest, StripesAlternateAlongTheMeshEveryStripeLength) {
  RenderSettings::Get().fog = false;
  GameObject* go = GameObject::Create("kerb");
  go->transform()->SetPosition({0, -1, 10});
  // The unit box becomes 8 m long, so the 2 m stripes must be measured after scaling; in unscaled
  // units the whole mesh is shorter than one stripe.
  go->transform()->SetLocalScale({1, 0.2f, 8});
  go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Box());
  auto m = std::make_shared<Material>("Unlit");
  m->SetColor({1, 0, 0, 1});
  m->SetColor("_StripeColor", Color::white());
  m->SetFloat("_StripeLength", 2);
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  Draw();
  // Bands of 2 m from the middle: [-4,-2) red, [-2,0) white, [0,2) red, [2,4) white.
  const struct {
    // Offset from the mesh's middle at world z = 10, taken at a band's centre: -3 samples z = 7.
    float z;
    Color want;
  } bands[] = {{-3, {1, 0, 0, 1}}, {-1, Color::white()}, {1, {1, 0, 0, 1}}, {3, Color::white()}};
  // The top face lies at -1 + 0.2 / 2 = -0.9, below the camera and so in its view.
  for (const auto& b : bands) ExpectNear(AtWorld({0, -0.9f, 10 + b.z}), b.want, "band at " + std::to_string(b.z));
}

}  // namespace
}  // namespace vexo
