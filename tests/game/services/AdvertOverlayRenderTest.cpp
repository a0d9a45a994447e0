// The test advert as the player sees it: drawn by the real renderer over
// whatever the game shows, covering the whole window.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UISystem.h"
#include "game/services/ADManager.h"
#include "game/services/ServiceTypes.h"
#include "game/services/TestAdNetwork.h"
#include "tests/kit/gl/GLKit.h"

namespace vexo {
namespace {

// Renders a green page, opens the advert over it, and compares single pixels before and after
// closing. The page fills the window and has a sorting order of 100, so the advert must outrank it
// to hide it.
TEST(AdvertOverlayRender, TheTestAdvertCoversTheWindowAboveTheGamesCanvases) {
  World world;
  RegisterUITypes();
  RegisterRenderTypes();
  RegisterServiceTypes();
  std::string why;
  RenderSystem* render = test::TryAddRenderSystem(world, "test_advert_overlay.png", why);
  // Without a usable renderer the test is skipped with the reason, not failed.
  if (!render) GTEST_SKIP() << why;
  InstallUIRendering(world);
  GameObject* camera = GameObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<Camera>()->backgroundColor = Color(0, 0.6f, 0, 1);
  // A game page in green under the advert, with a high sorting order of its own.
  GameObject* page = GameObject::Create("Page");
  page->SetTransformType<RectTransform>()->SetAnchors({0, 0}, {1, 1});
  page->AddComponent<Canvas>()->sortingOrder = 100;
  page->AddComponent<CanvasScaler>();
  page->AddComponent<Image>()->SetColor(Color(0, 1, 0, 1));

  auto network = std::make_shared<TestAdNetwork>();
  network->loadSeconds = 0.05f;
  UseAdNetwork(network);
  GameObject* managerObject = GameObject::Create("ADManager");
  auto* manager = managerObject->AddComponent<ADManager>();
  // Six frames of 1/60 s make 0.1 s, enough for the 0.05 s load.
  for (int i = 0; i < 6; ++i) world.RunFrame(1.0 / 60);
  ASSERT_TRUE(manager->gemAd && manager->gemAd->IsLoaded());
  manager->ShowGemAd([] { ADD_FAILURE() << "loaded"; });
  for (int i = 0; i < 3; ++i) world.RunFrame(1.0 / 60);

  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(render->ReadLastFrame(pixels, w, h));
  // Four bytes per pixel, rows from the top: in an image 1280 wide, (10, 700) starts at byte (700
  // * 1280 + 10) * 4 = 3584040.
  auto at = [&](int x, int y) {  // y down, as on screen
    const std::uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The page has green 255 and the camera background about 153, so a green below 60 rules out
  // both.
  for (auto [x, y] : {std::array<int, 2>{10, 10}, {10, 700}, {640, 700}}) {
    const auto backdrop = at(x, y);
    EXPECT_LT(backdrop[1], 60) << "no green page shows at " << x << "," << y;
    EXPECT_GT(backdrop[2], backdrop[0]);
  }
  const auto picture = at(400, 450);
  EXPECT_GT(picture[0], 200) << "the orange test picture in the middle";
  EXPECT_LT(at(400, 450)[2], 100);
  EXPECT_GT(at(1126, 32)[0], 200) << "the white close button, top right";
  render->SaveScreenshot(std::string(VEXO_BINARY_DIR) + "/test_advert_showing.png");  // kept for a look

  network->showing()->Close();
  world.RunFrame(1.0 / 60);
  world.RunFrame(1.0 / 60);
  // The lambda holds pixels and w by reference, so after this read it samples the new frame.
  ASSERT_TRUE(render->ReadLastFrame(pixels, w, h));
  EXPECT_GT(at(10, 10)[1], 200) << "closed: the page shows again";
  // The manager goes before the network it was opened on is taken away.
  DestroyImmediate(managerObject);
  UseAdNetwork(nullptr);
}

}  // namespace
}  // namespace vexo
