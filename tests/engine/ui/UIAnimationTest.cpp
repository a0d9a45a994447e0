// Animation clips key UI properties (the tutorial's demonstrations and the
// stage-select arrows fade, fill and slide UI elements).
#include <nlohmann/json.hpp>

#include "UITestUtil.h"
#include "engine/render/AnimationClip.h"
#include "engine/render/RenderSystem.h"

namespace vexo::test {
namespace {

class UIAnimationTest : public UIFixture {
 public:
  // The base SetUp runs first because it creates the canvas and installs the UI in `world`, which
  // InstallUIRendering then receives.
  void SetUp() override {
    UIFixture::SetUp();
    RegisterRenderTypes();
    InstallUIRendering(world);  // headless: registers the keyable UI properties
  }
};

// Curve paths are relative to the object handed to SampleAnimation, here the canvas, so
// "Panel/Bar" is the bar inside the panel. Each curve keys a single component of a value, and the
// checks also cover the neighbouring components that must stay untouched.
TEST_F(UIAnimationTest, ClipsKeyAnchoredPositionSizeAlphaFillAndColour) {
  RectTransform* panel = Box(canvas->transform(), "Panel", {0, 0}, {200, 100});
  panel->gameObject()->AddComponent<CanvasGroup>();
  RectTransform* bar = Box(panel, "Bar", {0, 0}, {100, 20});
  Image* fill = bar->gameObject()->AddComponent<Image>();
  fill->SetType(ImageType::Filled);
  auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({
    "length": 1,
    "curves": [
      { "path": "Panel", "property": "RectTransform.anchoredPosition.y", "keys": [[0, -300], [1, 0]], "interpolation": "linear" },
      { "path": "Panel", "property": "RectTransform.sizeDelta.x", "keys": [[0, 200], [1, 400]], "interpolation": "linear" },
      { "path": "Panel", "property": "CanvasGroup.alpha", "keys": [[0, 0], [1, 1]], "interpolation": "linear" },
      { "path": "Panel/Bar", "property": "Image.fillAmount", "keys": [[0, 1], [1, 0]], "interpolation": "linear" },
      { "path": "Panel/Bar", "property": "Graphic.color.a", "keys": [[0, 0.2], [1, 0.6]], "interpolation": "linear" }
    ] })"), "test clip");
  // At 0.25 s linear keys give y = -300 + 0.25 * 300 = -225, width = 200 + 0.25 * 200 = 250 and
  // colour alpha = 0.2 + 0.25 * 0.4 = 0.3. The sample at 2 s lies past the clip's length and
  // expects the values of the last keys.
  struct Sample {
    float time, y, width, alpha, fillAmount, colourAlpha;
  } samples[] = {{0, -300, 200, 0, 1, 0.2f}, {0.25f, -225, 250, 0.25f, 0.75f, 0.3f}, {1, 0, 400, 1, 0, 0.6f},
                 {2, 0, 400, 1, 0, 0.6f}};
  auto* group = panel->gameObject()->GetComponent<CanvasGroup>();
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.time);
    // Sampling writes straight to the components, so no frame has to run between the samples.
    clip->SampleAnimation(*canvas->gameObject(), s.time);
    EXPECT_NEAR(panel->anchoredPosition().y, s.y, 1e-3f);
    EXPECT_NEAR(panel->anchoredPosition().x, 0, 1e-6f) << "the other axis stays";
    EXPECT_NEAR(panel->sizeDelta().x, s.width, 1e-3f);
    EXPECT_NEAR(panel->sizeDelta().y, 100, 1e-6f);
    EXPECT_NEAR(group->GetAlpha(), s.alpha, 1e-4f);
    EXPECT_NEAR(fill->GetFillAmount(), s.fillAmount, 1e-4f);
    EXPECT_NEAR(fill->GetColor().a, s.colourAlpha, 1e-4f);
    EXPECT_EQ(fill->GetColor().r, 1) << "only the alpha is keyed";
  }
  // The panel's anchors meet in one point, so its laid-out width is exactly the keyed sizeDelta of
  // 400.
  Layout();
  EXPECT_NEAR(panel->rect().width, 400, 1e-3f) << "the layout sees the keyed size";
}

// The path resolves but the object has neither a CanvasGroup nor an Image. Sampling must skip
// those curves, leave the transform alone and not add the component.
TEST_F(UIAnimationTest, KeyingAMissingComponentIsHarmless) {
  RectTransform* bare = Box(canvas->transform(), "Bare", {10, 20}, {50, 50});
  auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({
    "length": 1,
    "curves": [
      { "path": "Bare", "property": "CanvasGroup.alpha", "keys": [[0, 0.5]] },
      { "path": "Bare", "property": "Image.fillAmount", "keys": [[0, 0.5]] }
    ] })"), "test clip");
  clip->SampleAnimation(*canvas->gameObject(), 0.5f);
  EXPECT_EQ(bare->anchoredPosition(), Vector2(10, 20));
  EXPECT_FALSE(bare->gameObject()->GetComponent<CanvasGroup>());
}

}  // namespace
}  // namespace vexo::test
