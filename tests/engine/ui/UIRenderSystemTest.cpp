// The UI drawn by the real render system: an overlay pass after the cameras,
// and a camera's view (a model) inside a UI rectangle.
#include "UITestUtil.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIView3D.h"
#include "tests/kit/gl/GLKit.h"

namespace vexo::test {
namespace {

TEST(UIRenderSystem, OverlayPassAndModelViewDrawInTheirRects) {
  World world;
  RegisterUITypes();
  RegisterRenderTypes();
  std::string why;
  RenderSystem* render = TryAddRenderSystem(world, "ui_render_system.png", why);
  if (!render) GTEST_SKIP() << "no GL context can be created here (" << why << ")";
  InstallUIRendering(world);

  GameObject* mainCam = GameObject::Create("Main Camera");
  mainCam->SetTag("MainCamera");
  auto* cam = mainCam->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0, 0, 0.5f, 1);
  GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({50, 30, 0});

  // A car stand-in far to the side where only the view's own camera looks.
  GameObject* model = GameObject::Create("Model");
  model->transform()->SetPosition({100, 0, 0});
  model->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Box(Vector3(2)));
  auto mat = std::make_shared<Material>();
  mat->SetColor(Color(0.9f, 0.1f, 0.1f, 1));
  model->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
  GameObject* viewCamGo = GameObject::Create("Showroom Camera");
  viewCamGo->transform()->SetPosition({100, 1.5f, -5});
  viewCamGo->transform()->LookAt(Vector3(100, 0, 0));
  auto* viewCam = viewCamGo->AddComponent<Camera>();
  viewCam->SetEnabled(false);  // drawn only inside the UI

  GameObject* canvasGo = GameObject::Create("Canvas");
  canvasGo->SetTransformType<RectTransform>();
  canvasGo->AddComponent<Canvas>();
  canvasGo->AddComponent<CanvasScaler>();
  RectTransform* panelRt = UIFixture::Box(canvasGo->transform(), "panel", {-320, 0}, {300, 300});
  panelRt->gameObject()->AddComponent<Image>()->SetColor(Color(0.1f, 0.9f, 0.1f, 1));
  RectTransform* viewRt = UIFixture::Box(canvasGo->transform(), "car view", {320, 0}, {400, 300});
  viewRt->gameObject()->AddComponent<UIView3D>()->camera = viewCam;

  for (int i = 0; i < 3; ++i) world.RunFrame(1.0 / 60);
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(render->ReadLastFrame(pixels, w, h));
  ASSERT_EQ(w, 1280);
  auto at = [&](int x, int y) {  // y up
    const std::uint8_t* p = &pixels[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_GT(at(320, 360)[1], 200);          // the UI panel over the 3D picture
  EXPECT_NEAR(at(100, 100)[2], 128, 3);     // the main camera's background
  auto centre = at(960, 360);               // the model, lit, inside the view
  EXPECT_GT(centre[0], 60);
  EXPECT_LT(centre[1], centre[0] / 2);
  EXPECT_NEAR(at(770, 520)[2], 128, 3);     // the view clears only depth: the background shows around the model
  EXPECT_NEAR(at(1200, 360)[2], 128, 3);    // nothing of the model outside the view
}

}  // namespace
}  // namespace vexo::test
