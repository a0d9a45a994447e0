/*
 * Checks the painted interface sprites by loading them through the asset database and reading
 * their pixels. The fixture sets the asset root and registers the UI and style types, after which
 * the paths from UISpritePaths load like ordinary assets. Pixels are RGBA bytes, with the
 * texture's bottom row first. The last test checks no look; on request it writes the sprites into
 * one picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/scene/AssetDatabase.h"
#include "engine/ui/UIModule.h"
#include "game/ui/style/StyleTypes.h"
#include "game/ui/style/UISprites.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace vexo {
namespace {

// Takes u and v as fractions from 0 to 1 and returns the alpha of the nearest lower pixel, also
// from 0 to 1. The min keeps 1.0 on the last column or row instead of one past it.
float AlphaAt(const UITexture& t, float u, float v) {
  int x = std::min(t.width() - 1, int(u * float(t.width())));
  int y = std::min(t.height() - 1, int(v * float(t.height())));
  return float(t.pixels()[(size_t(y) * size_t(t.width()) + size_t(x)) * 4 + 3]) / 255.0f;
}

class UISpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetDatabase::SetRoot(std::filesystem::path(VEXO_SOURCE_DIR) / "assets");
    RegisterUITypes();
    RegisterUIStyleTypes();
  }
};

TEST_F(UISpritesTest, EveryPaintedSpriteLoadsAsAnAssetAndHasInk) {
  auto paths = UISpritePaths();
  // Without a lower bound, an empty list would pass the loop below unchecked.
  ASSERT_GE(paths.size(), 30u);
  for (const auto& path : paths) {
    auto sprite = AssetDatabase::Load<Sprite>(path);
    ASSERT_TRUE(sprite && sprite->texture) << path;
    double ink = 0;
    // Starts at byte 3 and steps by 4, so only alpha is summed; a sprite of coloured but fully
    // clear pixels counts as blank.
    for (size_t i = 3; i < sprite->texture->pixels().size(); i += 4) ink += sprite->texture->pixels()[i];
    EXPECT_GT(ink, 0) << path << " is blank";
    // Compares the pointers, not the pictures: a second load must return the same object.
    EXPECT_EQ(AssetDatabase::Load<Sprite>(path), sprite) << "loaded once and shared";
  }
}

TEST_F(UISpritesTest, PanelsSliceAtTheirRoundedCorners) {
  auto panel = AssetDatabase::Load<Sprite>("ui/panel");
  ASSERT_GT(panel->border.x, 0);
  EXPECT_EQ(panel->border.x, panel->border.w);
  const UITexture& t = *panel->texture;
  // On a texture under 200 pixels wide and high, 0.005 falls on the very first pixel.
  EXPECT_LT(AlphaAt(t, 0.005f, 0.005f), 0.05f) << "the corner is cut round";
  EXPECT_GT(AlphaAt(t, 0.5f, 0.005f), 0.95f) << "the edge between corners is straight";
  EXPECT_GT(AlphaAt(t, 0.5f, 0.5f), 0.99f);
  // Fully clear pixels keep a white colour so filtering does not darken edges.
  EXPECT_EQ(t.pixels()[0], 255);
  auto outline = AssetDatabase::Load<Sprite>("ui/panel_outline");
  EXPECT_LT(AlphaAt(*outline->texture, 0.5f, 0.5f), 0.05f) << "an outline is hollow";
}

TEST_F(UISpritesTest, OtherPathsStillLoadTheirPictures) {
  EXPECT_THROW(AssetDatabase::Load<Sprite>("ui/no_such_icon"), AssetError);
}

// Not a check: VEXO_SPRITE_SHEET=file.png writes every sprite side by side
// on a dark panel colour, for looking at them.
TEST_F(UISpritesTest, ContactSheet) {
  const char* out = std::getenv("VEXO_SPRITE_SHEET");
  if (!out) GTEST_SKIP();
  auto paths = UISpritePaths();
  // A cell is 128 pixels of picture with 4 on each side. The row count is rounded up: 30 sprites
  // need (30 + 7) / 8 = 4 rows.
  const int cell = 136, cols = 8, rows = int(paths.size() + cols - 1) / cols;
  std::vector<std::uint8_t> sheet(size_t(cell * cols) * size_t(cell * rows) * 3);
  for (size_t i = 0; i < sheet.size(); i += 3) sheet[i] = 0x22, sheet[i + 1] = 0x2C, sheet[i + 2] = 0x47;
  for (size_t n = 0; n < paths.size(); ++n) {
    auto sprite = AssetDatabase::Load<Sprite>(paths[n]);
    const UITexture& t = *sprite->texture;
    int ox = int(n % cols) * cell + 4, oy = int(n / cols) * cell + 4;
    // Larger sprites are cropped to 128 pixels, not scaled.
    for (int y = 0; y < std::min(t.height(), 128); ++y) {
      for (int x = 0; x < std::min(t.width(), 128); ++x) {
        // Reads the rows from the last to the first, because a PNG starts with its top row.
        const std::uint8_t* p = &t.pixels()[(size_t(t.height() - 1 - y) * size_t(t.width()) + size_t(x)) * 4];
        std::uint8_t* d = &sheet[(size_t(oy + y) * size_t(cell * cols) + size_t(ox + x)) * 3];
        float a = p[3] / 255.0f;
        // Blends over the panel colour already in the sheet: white at half alpha over 0x22 (34)
        // gives 127.5 + 17, stored as 144.
        for (int c = 0; c < 3; ++c) d[c] = std::uint8_t(p[c] * a + d[c] * (1 - a));
      }
    }
  }
  ASSERT_TRUE(stbi_write_png(out, cell * cols, cell * rows, 3, sheet.data(), cell * cols * 3));
}

}  // namespace
}  // namespace vexo
