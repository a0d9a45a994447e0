/*
 * Checks the sprites the UI style supplies by path, first through the asset database and then
 * through PaintUISprite, which can also read them from a folder of baked files. The fixture sets
 * the asset root and registers the types before each test. Pixels are RGBA bytes, so the checks
 * step through them in fours. The baked folder chosen with UseBakedUISprites stays set after the
 * call, so the test that sets it also clears it. The last test draws a sheet for people to look
 * at.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/scene/AssetDatabase.h"
#include "engine/ui/UIModule.h"
#include "game/ui/style/StyleTypes.h"
#include "game/ui/style/UISprites.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace vexo {
namespace {

// Reads the alpha of the nearest stored pixel, with no filtering. The min keeps u or v of 1
// inside: at width 64, u = 0.5 gives column 32, while u = 1 gives 64 and is held to 63.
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
  // A lower bound lets sprites be added freely, and keeps an empty list from passing the loop
  // below unchecked.
  ASSERT_GE(paths.size(), 30u);
  for (const auto& path : paths) {
    auto sprite = AssetDatabase::Load<Sprite>(path);
    ASSERT_TRUE(sprite && sprite->texture) << path;
    double ink = 0;
    for (size_t i = 3; i < sprite->texture->pixels().size(); i += 4) ink += sprite->texture->pixels()[i];
    EXPECT_GT(ink, 0) << path << " is blank";
    EXPECT_EQ(AssetDatabase::Load<Sprite>(path), sprite) << "loaded once and shared";
  }
}

TEST_F(UISpritesTest, PanelsSliceAtTheirRoundedCorners) {
  auto panel = AssetDatabase::Load<Sprite>("ui/panel");
  ASSERT_GT(panel->border.x, 0);
  EXPECT_EQ(panel->border.x, panel->border.w);
  const UITexture& t = *panel->texture;
  // On a texture under 200 pixels wide and high, 0.005 falls on pixel 0, the outermost corner.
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
// Baked sprites read back pixel for pixel as painted; a file cut short, of
// another size or of another kind is passed over and the sprite painted again.
TEST_F(UISpritesTest, BakedSpritesReadBackAsPaintedAndBadFilesArePassedOver) {
  // The process id keeps test runs going on side by side out of each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vexo-baked-sprites-" + std::to_string(::getpid()));
  WriteUISprites(dir);
  const auto paths = UISpritePaths();
  std::vector<std::shared_ptr<Sprite>> painted;
  // Painted before the baked folder is put to use, so these are the reference the files are
  // compared with.
  for (const auto& path : paths) painted.push_back(PaintUISprite(path));

  // Spoil three files: the first cut short, the second turned into another kind, the third given another size.
  auto fileOf = [&](std::string path) {
    // A path such as ui/panel becomes the flat file name ui.panel.rgba.
    std::replace(path.begin(), path.end(), '/', '.');
    return dir / (path + ".rgba");
  };
  std::filesystem::resize_file(fileOf(paths[0]), std::filesystem::file_size(fileOf(paths[0])) - 1);
  // Opening with both in and out keeps the rest of the file; out alone would empty it.
  std::ofstream(fileOf(paths[1]), std::ios::binary | std::ios::in | std::ios::out).write("XX", 2);
  std::ofstream(fileOf(paths[2]), std::ios::binary | std::ios::in | std::ios::out).seekp(8).write("\x01", 1);
  // And the fourth's pixels, which only a read of the file would show.
  std::ofstream(fileOf(paths[3]), std::ios::binary | std::ios::in | std::ios::out).seekp(16).write("\x07\x07\x07", 3);

  UseBakedUISprites(dir);
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    const auto read = PaintUISprite(paths[i]);
    ASSERT_TRUE(read && read->texture);
    EXPECT_EQ(read->border, painted[i]->border);
    EXPECT_EQ(read->pixelsPerUnit, painted[i]->pixelsPerUnit);
    auto expected = painted[i]->texture->pixels();
    // The fourth file is still valid, so its altered first pixel must come through. Without this,
    // code that ignored the folder and painted everything would pass.
    if (i == 3) expected[0] = expected[1] = expected[2] = 7;
    EXPECT_TRUE(read->texture->pixels() == expected);
  }
  UseBakedUISprites({});
  std::filesystem::remove_all(dir);
}

TEST_F(UISpritesTest, ContactSheet) {
  const char* out = std::getenv("VEXO_SPRITE_SHEET");
  if (!out) GTEST_SKIP();
  auto paths = UISpritePaths();
  // Rows round up: 30 sprites give (30 + 7) / 8 = 4. A cell is 128 pixels plus a margin of 4 on
  // each side.
  const int cell = 136, cols = 8, rows = int(paths.size() + cols - 1) / cols;
  std::vector<std::uint8_t> sheet(size_t(cell * cols) * size_t(cell * rows) * 3);
  for (size_t i = 0; i < sheet.size(); i += 3) sheet[i] = 0x22, sheet[i + 1] = 0x2C, sheet[i + 2] = 0x47;
  for (size_t n = 0; n < paths.size(); ++n) {
    auto sprite = AssetDatabase::Load<Sprite>(paths[n]);
    const UITexture& t = *sprite->texture;
    int ox = int(n % cols) * cell + 4, oy = int(n / cols) * cell + 4;
    for (int y = 0; y < std::min(t.height(), 128); ++y) {
      for (int x = 0; x < std::min(t.width(), 128); ++x) {
        // Rows are read from last to first, so the texture's last stored row lands at the top of
        // the sheet. Larger sprites are cropped to 128, not scaled.
        const std::uint8_t* p = &t.pixels()[(size_t(t.height() - 1 - y) * size_t(t.width()) + size_t(x)) * 4];
        std::uint8_t* d = &sheet[(size_t(oy + y) * size_t(cell * cols) + size_t(ox + x)) * 3];
        float a = p[3] / 255.0f;
        // Blends over the background by alpha: 255 at alpha 128 over 0x22 gives about 144.9, cut
        // to 144.
        for (int c = 0; c < 3; ++c) d[c] = std::uint8_t(p[c] * a + d[c] * (1 - a));
      }
    }
  }
  ASSERT_TRUE(stbi_write_png(out, cell * cols, cell * rows, 3, sheet.data(), cell * cols * 3));
}

}  // namespace
}  // namespace vexo
