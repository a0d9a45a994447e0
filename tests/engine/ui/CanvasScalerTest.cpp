// The canvas scaler fits a 1280 x 720 layout to other screens by width,
// height or a blend of the two, and leaves constant-pixel canvases alone.
#include "UITestUtil.h"

namespace vexo::test {
namespace {

class CanvasScalerTest : public UIFixture {};

TEST_F(CanvasScalerTest, ScaleByWidthHeightOrBlend) {
  struct Case {
    Vector2 screen;
    ScaleMode mode;
    float match;
    float expected;
  } cases[] = {
      {{1280, 720}, ScaleMode::ScaleWithScreenSize, 0, 1},
      {{2560, 1440}, ScaleMode::ScaleWithScreenSize, 0.5f, 2},
      {{2560, 720}, ScaleMode::ScaleWithScreenSize, 0, 2},      // by width
      {{2560, 720}, ScaleMode::ScaleWithScreenSize, 1, 1},      // by height
      {{2560, 720}, ScaleMode::ScaleWithScreenSize, 0.5f, std::sqrt(2.0f)},  // halfway in log space
      {{640, 1440}, ScaleMode::ScaleWithScreenSize, 0.5f, 1},   // half as wide, twice as tall
      {{640, 360}, ScaleMode::ScaleWithScreenSize, 2, 0.5f},    // match is clamped to 1
      {{2560, 1440}, ScaleMode::ConstantPixelSize, 0, 1.5f},
  };
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    scaler->uiScaleMode = c.mode;
    scaler->matchWidthOrHeight = c.match;
    scaler->scaleFactor = 1.5f;
    EXPECT_NEAR(scaler->ComputeScale(c.screen), c.expected, 1e-4f);
    SetScreen(int(c.screen.x), int(c.screen.y));
    EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f);
    // The root canvas covers the screen in its own units.
    const Vector2 size = canvas->GetComponent<RectTransform>()->rect().size();
    EXPECT_NEAR(size.x * c.expected, c.screen.x, 0.01f);
    EXPECT_NEAR(size.y * c.expected, c.screen.y, 0.01f);
  }
}

}  // namespace
}  // namespace vexo::test
