// A real GL frame (offscreen EGL or Xvfb): lit, shadowed and see-through
// regions come out in the colours the lighting model gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <stb_image.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"
#include "tests/kit/gl/GLKit.h"

namespace vexo {
namespace {

struct Rgb {
  float r, g, b;
};

class RenderGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    RenderSettings::Reset();
    std::string why;
    render = test::TryAddRenderSystem(world, "render_test.png", why);
    if (!render) GTEST_SKIP() << "no GL context can be created here (" << why << ")";
  }
  void TearDown() override { RenderSettings::Reset(); }

  // Ambient light 0.3 without fog, and the main camera 8 m up and 12 m back, looking at the origin.
  Camera* OverTheStage() {
    auto& s = RenderSettings::Get();
    s.ambientLight = {0.3f, 0.3f, 0.3f, 1};
    s.fog = false;
    GameObject* camGo = GameObject::Create("Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->transform()->SetPosition({0, 8, -12});
    camGo->transform()->SetEulerAngles({33.690068f, 0, 0});
    return cam;
  }

  GameObject* Shape(const char* mesh, Vector3 pos, Vector3 scale, std::shared_ptr<Material> mat) {
    GameObject* go = GameObject::Create(mesh);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->SetSharedMesh(AssetDatabase::Load<Mesh>(mesh));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
    return go;
  }
  static std::shared_ptr<Material> Coloured(Color c) {
    auto m = std::make_shared<Material>();
    m->SetColor(c);
    return m;
  }
  Rgb Pixel(Vector3 screen) {
    const int x = int(screen.x), y = int(screen.y);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < width && y < height) << x << "," << y;
    const std::uint8_t* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];  // rows from the top
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }
  static void ExpectNear(Rgb got, Rgb want, const char* what) {
    constexpr float tol = 0.06f;
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
  }

  // The stage of both tests: lit ground, the pillar's shadow, glass over the ground.
  void CheckStageColours(const Camera& cam, Vector3 d, float ambient, float albedo) {
    const float ndlGround = -d.y;
    const float lit = albedo * (ambient + ndlGround);
    const float shadowed = albedo * ambient;
    ExpectNear(Pixel(cam.WorldToScreenPoint({3, 0, 3})), {lit, lit, lit}, "lit ground");
    // Where the ray from the pillar's middle meets the ground.
    const Vector3 shadowAt = Vector3(-3, 1.5f, 0) + d * (1.5f / -d.y);
    ExpectNear(Pixel(cam.WorldToScreenPoint(shadowAt)), {shadowed, shadowed, shadowed}, "shadowed ground");
    // Half the glass's lit front face over the lit ground behind it.
    const float k = ambient + d.z;
    const Rgb seeThrough{0.5f * 0.2f * k + 0.5f * lit, 0.5f * 0.4f * k + 0.5f * lit, 0.5f * 1.0f * k + 0.5f * lit};
    ExpectNear(Pixel(cam.WorldToScreenPoint({4, 1, -3.03f})), seeThrough, "transparent glass");
    const Rgb pillar = Pixel(cam.WorldToScreenPoint({-3, 2, -0.51f}));
    EXPECT_GT(pillar.r, 2 * pillar.g) << "lit red pillar";
  }

  World world;
  RenderSystem* render = nullptr;
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
};

TEST_F(RenderGLTest, LitShadowedAndTransparentRegionsHaveTheirColours) {
  const auto& s = RenderSettings::Get();
  Camera* cam = OverTheStage();

  GameObject* sun = GameObject::Create("Sun");
  auto* light = sun->AddComponent<Light>();
  light->shadowStrength = 1;
  sun->transform()->SetEulerAngles({50, 20, 0});
  const Vector3 d = light->direction();

  const float albedo = 0.8f;
  Shape("mesh/plane", {0, 0, 0}, {3, 1, 3}, Coloured({albedo, albedo, albedo, 1}));
  Shape("mesh/box", {-3, 1.5f, 0}, {1, 3, 1}, Coloured({0.9f, 0.2f, 0.2f, 1}));
  Shape("mesh/sphere", {-5, 0.5f, -3}, Vector3(1), Coloured({0.2f, 0.9f, 0.2f, 1}));
  auto glass = Coloured({0.2f, 0.4f, 1.0f, 0.5f});
  glass->SetOverrideTag("RenderType", "Transparent");
  glass->SetInt("_SrcBlend", int(BlendFactor::SrcAlpha));
  glass->SetInt("_DstBlend", int(BlendFactor::OneMinusSrcAlpha));
  glass->SetInt("_ZWrite", 0);
  glass->EnableKeyword("_ALPHABLEND_ON");
  glass->SetRenderQueue(RenderQueue::Transparent);
  Shape("mesh/box", {4, 1, -3}, {1.5f, 1.5f, 0.05f}, glass);
  GameObject* fx = GameObject::Create("Sparks");
  fx->transform()->SetPosition({2, 2, 4});
  fx->transform()->SetEulerAngles({-90, 0, 0});
  fx->AddComponent<ParticleSystem>()->rateOverTime = 50;

  for (int i = 0; i < 60; ++i) world.RunFrame(1.0 / 60);
  ASSERT_TRUE(render->ReadLastFrame(pixels, width, height));
  EXPECT_EQ(width, Screen::width());
  EXPECT_GT(render->stats().particles, 0);

  CheckStageColours(*cam, d, s.ambientLight.r, albedo);

  // The screenshot file holds the same frame.
  world.RunFrame(1.0 / 60);
  ASSERT_TRUE(render->SaveScreenshot(render->options().screenshotPath));
  int w = 0, h = 0, n = 0;
  stbi_uc* png = stbi_load(render->options().screenshotPath.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(png);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  std::vector<std::uint8_t> again;
  ASSERT_TRUE(render->ReadLastFrame(again, w, h));
  const size_t mid = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
  EXPECT_EQ(png[mid], again[mid]);
  stbi_image_free(png);
}

// Shadows of still casters are kept between frames and those of moving ones
// drawn over them: a moving box's shadow follows it without leaving a trace,
// and a caster that stops, or a still one that is moved, is shown where it is.
TEST_F(RenderGLTest, ShadowsFollowMovingCastersAndStillOnesAfterTheyMove) {
  Camera* cam = OverTheStage();
  GameObject* sun = GameObject::Create("Sun");
  auto* light = sun->AddComponent<Light>();
  light->shadowStrength = 1;
  sun->transform()->SetEulerAngles({50, 200, 0});  // shadows fall towards the camera, in its view
  const Vector3 d = light->direction();

  const float albedo = 0.8f, ambient = 0.3f;
  const float lit = albedo * (ambient - d.y), shadowed = albedo * ambient;
  Shape("mesh/plane", {0, 0, 0}, {3, 1, 3}, Coloured({albedo, albedo, albedo, 1}));
  GameObject* pillar = Shape("mesh/box", {-3, 1, 0}, {1, 2, 1}, Coloured({0.9f, 0.2f, 0.2f, 1}));
  GameObject* mover = Shape("mesh/box", {0, 1, -3}, {1, 2, 1}, Coloured({0.2f, 0.2f, 0.9f, 1}));
  // Where the ray from a box's middle meets the ground.
  auto shadowOf = [&](GameObject* go) { return go->transform()->position() + d * (1.0f / -d.y); };
  auto expectGround = [&](Vector3 at, float grey, const char* what) {
    EXPECT_TRUE(render->ReadLastFrame(pixels, width, height));
    ExpectNear(Pixel(cam->WorldToScreenPoint(at)), {grey, grey, grey}, what);
  };

  const Vector3 startShadow = shadowOf(mover);
  for (int i = 0; i < 40; ++i) {
    if (i >= 10) mover->transform()->Translate({0.15f, 0, 0}, Transform::Space::World);
    world.RunFrame(1.0 / 60);
  }
  expectGround(shadowOf(pillar), shadowed, "still pillar's shadow");
  expectGround(shadowOf(mover), shadowed, "moving box's shadow");
  expectGround(startShadow, lit, "where the moving box was");

  // The box stops (and joins the kept shadows); the pillar jumps once.
  for (int i = 0; i < 20; ++i) world.RunFrame(1.0 / 60);
  const Vector3 pillarWas = shadowOf(pillar);
  pillar->transform()->SetPosition({-1, 1, 3});
  world.RunFrame(1.0 / 60);
  expectGround(shadowOf(mover), shadowed, "stopped box's shadow");
  expectGround(shadowOf(pillar), shadowed, "moved pillar's shadow");
  expectGround(pillarWas, lit, "where the pillar was");
  for (int i = 0; i < 20; ++i) world.RunFrame(1.0 / 60);
  expectGround(shadowOf(pillar), shadowed, "pillar's shadow once kept again");
  expectGround(pillarWas, lit, "where the pillar was, once kept again");
}

TEST_F(RenderGLTest, CamerasDrawInDepthOrderIntoTheirViewportsAndOverlaysComeLast) {
  GameObject* a = GameObject::Create("Back");
  auto* back = a->AddComponent<Camera>();
  back->clearFlags = CameraClearFlags::SolidColor;
  back->backgroundColor = {1, 0, 0, 1};
  back->depth = 0;
  GameObject* b = GameObject::Create("Inset");
  auto* inset = b->AddComponent<Camera>();
  inset->clearFlags = CameraClearFlags::SolidColor;
  inset->backgroundColor = {0, 0, 1, 1};
  inset->rect = {0.5f, 0.5f, 0.5f, 0.5f};
  inset->depth = 1;
  GameObject* model = Shape("mesh/box", {0, 0, 5}, Vector3(2), Coloured({0, 1, 0, 1}));
  auto unlit = std::make_shared<Material>("Unlit");
  unlit->SetColor({0, 1, 0, 1});
  model->GetComponent<MeshRenderer>()->SetSharedMaterial(unlit);
  model->SetLayer(5);
  back->cullingMask = LayerMask(~(1u << 5));
  inset->cullingMask = LayerMask(~(1u << 5));
  std::vector<Renderer*> only{model->GetComponent<MeshRenderer>()};
  int overlayCalls = 0;
  render->AddOverlayPass(10, [&](int w, int h) {
    ++overlayCalls;
    EXPECT_EQ(w, Screen::width());
    EXPECT_EQ(h, Screen::height());
    // A model card in the bottom-left corner, drawn over the finished 3D frame.
    render->RenderCameraInto(*back, {0, 0, 200, 200}, &only);
  });
  world.RunFrame(1.0 / 60);
  ASSERT_TRUE(render->ReadLastFrame(pixels, width, height));
  EXPECT_EQ(overlayCalls, 1);
  auto at = [&](int x, int y) { return Pixel({float(x), float(y), 0}); };
  ExpectNear(at(width / 4, height * 3 / 4), {1, 0, 0}, "back camera");
  ExpectNear(at(width * 3 / 4, height * 3 / 4), {0, 0, 1}, "inset camera on top");
  ExpectNear(at(100, 100), {0, 1, 0}, "model drawn into the overlay rectangle");
  ExpectNear(at(width / 4, height / 2 - 10), {1, 0, 0}, "the model's layer stays out of the cameras");
}

// The same stage as a scene file, drawn by the game executable to a PNG.
TEST_F(RenderGLTest, GameDrawsTheTestSceneToAScreenshot) {
  const std::string exe = std::string(VEXO_BINARY_DIR) + "/app/vexo";
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "the game executable is not built";
  const std::string png = std::string(VEXO_BINARY_DIR) + "/render_scene.png";
  std::filesystem::remove(png);
  // The test scene and its materials, with the project's settings (layers, ...) beside them.
  namespace fs = std::filesystem;
  const fs::path assets = fs::path(VEXO_BINARY_DIR) / "render_scene_assets";
  fs::remove_all(assets);
  fs::create_directories(assets);
  const fs::path projectSettings = fs::path(VEXO_SOURCE_DIR) / "assets" / "settings";
  if (fs::exists(projectSettings)) fs::copy(projectSettings, assets / "settings", fs::copy_options::recursive);
  fs::copy(fs::path(VEXO_SOURCE_DIR) / "tests/engine/render/assets", assets,
           fs::copy_options::recursive | fs::copy_options::skip_existing);
  const std::string cmd = exe + " --assets " + assets.string() + " --scene RenderTest" +
                          " --frames 60 --screenshot " + png + " > " + VEXO_BINARY_DIR + "/render_scene.log 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see render_scene.log";
  int n = 0;
  stbi_uc* data = stbi_load(png.c_str(), &width, &height, &n, 4);
  ASSERT_TRUE(data) << "no screenshot";
  pixels.assign(data, data + size_t(width) * size_t(height) * 4);
  stbi_image_free(data);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  // The scene's camera and light, to know where to look.
  GameObject* camGo = GameObject::Create("Camera");
  camGo->transform()->SetPosition({0, 8, -12});
  camGo->transform()->SetEulerAngles({33.690068f, 0, 0});
  auto* cam = camGo->AddComponent<Camera>();
  Screen::SetSize(width, height);
  CheckStageColours(*cam, Quat::Euler(50, 20, 0) * Vec3::forward, 77.0f / 255.0f, 0.8f);
}

}  // namespace
}  // namespace vexo
