#pragma once
// A FreeType face with a glyph atlas shared by every size of it. Glyphs are
// rasterised on first use; works without GL (the atlas is CPU pixels).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UIMesh.h"

namespace vexo {

struct Glyph {
  int width = 0, height = 0;      // bitmap size in pixels
  int bearingX = 0, bearingY = 0; // bitmap offset from the pen (y up to the top row)
  float advance = 0;              // pixels
  Vector2 uv0{0}, uv1{0};         // atlas corners (bottom-left, top-right)
  bool found = false;             // the face has this character
};

struct FontMetrics {
  float ascender = 0;   // pixels above the baseline
  float descender = 0;  // pixels below it (positive)
  float lineHeight = 0; // baseline to baseline
};

class Font {
 public:
  // A solid white texel of every atlas: plain-colour images draw from the
  // default font's atlas so that they batch with the text around them.
  static constexpr Vector2 kSolidUV{0.5f / 1024.0f, 0.5f / 1024.0f};
  static const std::shared_ptr<UITexture>& SolidTexture() { return Default()->atlas(); }

  ~Font();
  // Cached by file; throws AssetError when the face cannot be opened.
  static std::shared_ptr<Font> Load(const std::string& file);
  // "NanumGothic", "NanumGothicBold" (fonts-nanum) or a file path. Nanum
  // faces fall back to the icon font (fonts-font-awesome) for characters they lack.
  static std::shared_ptr<Font> Named(const std::string& name);
  static std::shared_ptr<Font> Default();
  // Faces asked, in order, for characters this one lacks; their glyphs go
  // into this font's atlas so a label still draws from one texture.
  void AddFallback(std::shared_ptr<Font> font);

  const Glyph& GetGlyph(char32_t cp, int pixelSize);
  float Kerning(char32_t left, char32_t right, int pixelSize);
  FontMetrics Metrics(int pixelSize);
  const std::shared_ptr<UITexture>& atlas() const { return atlas_; }
  // Grows when the atlas was cleared to make room; text made before must rebuild.
  std::uint32_t generation() const { return generation_; }
  const std::string& file() const { return file_; }

 private:
  Font() = default;
  void SetSize(int pixelSize);
  void ClearAtlas();

  std::string file_;
  void* face_ = nullptr;  // FT_Face
  std::vector<std::shared_ptr<Font>> fallbacks_;
  int currentSize_ = 0;
  bool hasKerning_ = false;
  std::shared_ptr<UITexture> atlas_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  std::uint32_t generation_ = 1;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::unordered_map<int, FontMetrics> metrics_;
};

// Icon font characters (Font Awesome 4.7), usable in any Nanum label, under
// the icon font's own names (what they stand for is the program's business).
namespace Icon {
inline constexpr const char* Trophy = "\xEF\x82\x91";
inline constexpr const char* Diamond = "\xEF\x88\x99";
inline constexpr const char* Wrench = "\xEF\x82\xAD";
inline constexpr const char* Cube = "\xEF\x86\xB2";
inline constexpr const char* Star = "\xEF\x80\x85";
inline constexpr const char* Lock = "\xEF\x80\xA3";
inline constexpr const char* Play = "\xEF\x81\x8B";
inline constexpr const char* Pause = "\xEF\x81\x8C";
}  // namespace Icon

}  // namespace vexo
