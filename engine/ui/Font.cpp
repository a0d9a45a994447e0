/*
 * Loads fonts through FreeType and draws their glyphs on demand into one texture atlas per font.
 * GetGlyph caches each result by code point and pixel size, and borrows missing characters from
 * the fallback fonts. When the atlas is full, ClearAtlas empties it and raises generation_, which
 * makes all earlier texture coordinates stale. One face serves every size, so SetSize must run
 * before anything that depends on the size.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/scene/AssetDatabase.h"

namespace vexo {

namespace {

constexpr int kAtlasSize = 1024;

FT_Library Library() {
  // Started once, on first use. If it throws, the static stays uninitialised and the next call
  // tries again.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) throw AssetError("FreeType failed to start");
    return l;
  }();
  return lib;
}

std::map<std::string, std::weak_ptr<Font>>& Cache() {
  // Weak pointers, so the cache does not keep a font alive; once its last user is gone, Load opens
  // the file again.
  static std::map<std::string, std::weak_ptr<Font>> cache;
  return cache;
}

// Size in the upper 32 bits, code point in the lower, so the same letter at two sizes gets two
// entries.
std::uint64_t Key(char32_t cp, int size) { return (std::uint64_t(size) << 32) | std::uint64_t(cp); }

}  // namespace

Font::~Font() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::shared_ptr<Font> Font::Load(const std::string& file) {
  auto& cache = Cache();
  if (auto f = cache[file].lock()) return f;
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), file.c_str(), 0, &face)) throw AssetError("cannot open font '" + file + "'");
  std::shared_ptr<Font> font(new Font());
  font->file_ = file;
  font->face_ = face;
  font->hasKerning_ = FT_HAS_KERNING(face);
  font->atlas_ = std::make_shared<UITexture>(kAtlasSize, kAtlasSize);
  font->atlas_->alphaOnly = true;
  // With no rows in use, the fill in ClearAtlas has nothing to wipe.
  font->atlas_->SetRowsInUse(0);  // fresh pixels are zeros
  font->ClearAtlas();
  cache[file] = font;
  return font;
}

std::shared_ptr<Font> Font::Named(const std::string& name) {
  if (name.find('/') != std::string::npos) return Load(name);
  auto font = Load("/usr/share/fonts/truetype/nanum/" + name + ".ttf");
  static const char* kIcons = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
  // Load returns the shared instance, so without this test each call would append the icon font
  // again.
  if (font->fallbacks_.empty()) {
    try {
      font->AddFallback(Load(kIcons));
    } catch (const AssetError&) {
      // Without the icon font, icons show as missing glyphs.
    }
  }
  return font;
}

void Font::AddFallback(std::shared_ptr<Font> font) {
  // A font listed as its own fallback would hold a shared pointer to itself and not be freed.
  if (font && font.get() != this) fallbacks_.push_back(std::move(font));
}

std::shared_ptr<Font> Font::Default() {
  // Kept for the whole run: every label without a font shares it.
  static std::shared_ptr<Font> font = Named("NanumGothic");
  return font;
}

void Font::ClearAtlas() {
  // Drawn as white with the atlas's alpha (alphaOnly): zeros are empty.
  auto& px = atlas_->pixels();
  // Only the rows in use are wiped, four bytes per texel, which is why glyph drawing has to keep
  // that count up to date.
  std::fill(px.begin(), px.begin() + long(size_t(atlas_->rowsInUse()) * kAtlasSize * 4), std::uint8_t(0));
  // A solid corner texel lets carets and underlines draw from the atlas.
  px[0] = px[1] = px[2] = px[3] = 255;
  atlas_->SetRowsInUse(1);
  // Starts to the right of and above the solid corner texel, so no glyph overwrites it.
  penX_ = 3;
  penY_ = 1;
  rowHeight_ = 0;
  glyphs_.clear();
  atlas_->MarkChanged();
  ++generation_;
}

void Font::SetSize(int pixelSize) {
  if (pixelSize == currentSize_) return;
  FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, FT_UInt(pixelSize));
  currentSize_ = pixelSize;
}

FontMetrics Font::Metrics(int pixelSize) {
  pixelSize = std::max(1, pixelSize);
  auto it = metrics_.find(pixelSize);
  if (it != metrics_.end()) return it->second;
  SetSize(pixelSize);
  auto* face = static_cast<FT_Face>(face_);
  FontMetrics m;
  m.ascender = float(face->size->metrics.ascender) / 64.0f;
  // FreeType counts in 1/64 pixel and gives a negative descender; the sign is flipped so that it
  // becomes a distance below the baseline.
  m.descender = -float(face->size->metrics.descender) / 64.0f;
  m.lineHeight = float(face->size->metrics.height) / 64.0f;
  metrics_[pixelSize] = m;
  return m;
}

// The reference points into glyphs_, so it is good only until the atlas is next cleared, which a
// later call for another glyph can do.
const Glyph& Font::GetGlyph(char32_t cp, int pixelSize) {
  pixelSize = std::max(1, pixelSize);
  auto key = Key(cp, pixelSize);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  SetSize(pixelSize);
  auto* face = static_cast<FT_Face>(face_);
  Glyph g;
  FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
  // Index 0 is the font's missing-glyph shape. A fallback's glyph is drawn into this font's atlas;
  // if no fallback has it either, index 0 is drawn and found stays false.
  if (index == 0) {
    for (auto& fb : fallbacks_) {
      auto* other = static_cast<FT_Face>(fb->face_);
      FT_UInt i = FT_Get_Char_Index(other, FT_ULong(cp));
      if (i == 0) continue;
      fb->SetSize(pixelSize);
      face = other;
      index = i;
      break;
    }
  }
  g.found = index != 0;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    g.advance = float(slot->advance.x) / 64.0f;
    // Blank characters such as the space keep their advance but take no atlas room.
    if (g.width > 0 && g.height > 0) {
      // Glyphs fill rows from left to right with one empty texel between them. At penX_ 1000 a
      // glyph 30 wide would need 1031, so it starts a new row above the tallest glyph of this one.
      if (penX_ + g.width + 1 > kAtlasSize) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
      }
      if (penY_ + g.height + 1 > kAtlasSize) {
        // Full: start over. Labels notice the new generation and rebuild.
        ClearAtlas();
        return GetGlyph(cp, pixelSize);
      }
      auto& px = atlas_->pixels();
      // Atlas rows run bottom-up; the bitmap's first row is its top.
      for (int row = 0; row < g.height; ++row) {
        // For a glyph 10 high at penY_ 1, bitmap row 0 lands in atlas row 10 and row 9 in atlas
        // row 1.
        int ay = penY_ + (g.height - 1 - row);
        const unsigned char* src = bm.buffer + row * bm.pitch;
        for (int col = 0; col < g.width; ++col) {
          px[(size_t(ay) * kAtlasSize + size_t(penX_ + col)) * 4 + 3] = src[col];
        }
      }
      g.uv0 = Vector2(float(penX_) / kAtlasSize, float(penY_) / kAtlasSize);
      g.uv1 = Vector2(float(penX_ + g.width) / kAtlasSize, float(penY_ + g.height) / kAtlasSize);
      penX_ += g.width + 1;
      rowHeight_ = std::max(rowHeight_, g.height);
      atlas_->SetRowsInUse(std::max(atlas_->rowsInUse(), penY_ + g.height));
      atlas_->MarkChanged();
    }
  }
  return glyphs_[key] = g;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
  if (!hasKerning_) return 0;
  // FT_KERNING_DEFAULT scales to the face's current size, so the size has to be set first.
  SetSize(std::max(1, pixelSize));
  auto* face = static_cast<FT_Face>(face_);
  FT_Vector k{};
  FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(left)), FT_Get_Char_Index(face, FT_ULong(right)),
                 FT_KERNING_DEFAULT, &k);
  return float(k.x) / 64.0f;
}

}  // namespace vexo
