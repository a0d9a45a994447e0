/*
 * Keeps a label's string and style, and turns them into quads on demand. Setters store a field and
 * call Dirty, which drops the cached parse, layout and preferred sizes; the getters then rebuild
 * what they need. Drawing runs from PopulateMesh through GetLayout and GetChars to LayoutText. A
 * change of the font's generation also forces a new layout, and NeedsRebuild reports it.
 */
#include "engine/ui/Text.h"

#include <limits>

#include "engine/ui/Font.h"

namespace vexo {

void Text::Reflect(FieldTable<Text>& t) {
  t.Base<Graphic>();
  t.Field("text", &Text::text)
      .Field("fontName", &Text::fontName)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("richText", &Text::richText)
      .Field("horizontalOverflow", &Text::horizontalOverflow)
      .Field("verticalOverflow", &Text::verticalOverflow)
      .Field("lineSpacing", &Text::lineSpacing);
}

void Text::Dirty() {
  charsDirty_ = true;
  layoutValid_ = false;
  // Negative means not measured yet.
  prefWidth_ = prefHeight_ = -1;
  SetVerticesDirty();
}

void Text::SetText(const std::string& value) {
  if (value == text) return;
  text = value;
  Dirty();
}
void Text::SetFontSize(float size) {
  fontSize = size;
  Dirty();
}
void Text::SetAlignment(TextAnchor a) {
  alignment = a;
  Dirty();
}
void Text::SetRichText(bool on) {
  richText = on;
  Dirty();
}
void Text::SetFont(std::shared_ptr<Font> f) {
  font_ = std::move(f);
  // Keeps the name in step with the font. A null font leaves the name as it was, and font() loads
  // by it on next use.
  if (font_) fontName = font_->file();
  Dirty();
}
void Text::SetFontName(const std::string& name) {
  fontName = name;
  // Dropping the font makes the next font() call look up the new name.
  font_.reset();
  Dirty();
}
void Text::SetOverflow(HorizontalWrapMode h, VerticalWrapMode v) {
  horizontalOverflow = h;
  verticalOverflow = v;
  Dirty();
}
void Text::SetLineSpacing(float s) {
  lineSpacing = s;
  Dirty();
}

Font& Text::font() const {
  if (!font_) font_ = fontName.empty() || fontName == "NanumGothic" ? Font::Default() : Font::Named(fontName);
  return *font_;
}

const std::vector<StyledChar>& Text::GetChars() {
  if (charsDirty_) {
    // Loaded fields bypass the setters: compare with what was parsed.
    chars_ = ParseRichText(text, fontSize, richText);
    charsDirty_ = false;
  }
  return chars_;
}

TextSettings Text::Settings(float scale) const {
  TextSettings s;
  // Called for its side effect: it fills font_, which the next line copies.
  font();
  s.font = font_;
  s.fontSize = fontSize;
  s.color = color;
  s.alignment = alignment;
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
  s.lineSpacing = lineSpacing;
  s.pixelsPerUnit = scale;
  return s;
}

float Text::preferredWidth() {
  if (prefWidth_ < 0) {
    TextSettings s = Settings(1);
    s.wrap = false;
    s.truncate = false;
    // Infinite bounds with wrapping off: lines end just at the text's own breaks, so the result is
    // the widest of them.
    const float inf = std::numeric_limits<float>::infinity();
    prefWidth_ = LayoutText(GetChars(), s, UIRect{0, 0, inf, inf}).width;
  }
  return prefWidth_;
}

float Text::preferredHeight() {
  RectTransform* rt = rectTransform();
  float w = rt ? rt->rect().width : std::numeric_limits<float>::infinity();
  // The rect can change width without Dirty being called, so the width used is part of the cache
  // key.
  if (prefHeight_ < 0 || w != prefHeightForWidth_) {
    TextSettings s = Settings(1);
    s.truncate = false;
    prefHeight_ = LayoutText(GetChars(), s, UIRect{0, 0, w, std::numeric_limits<float>::infinity()}).height;
    prefHeightForWidth_ = w;
  }
  return prefHeight_;
}

const TextLayoutResult& Text::GetLayout(float scale) {
  RectTransform* rt = rectTransform();
  UIRect r = rt ? rt->rect() : UIRect{};
  if (!layoutValid_ || !(r == layoutRect_) || scale != layoutScale_ || layoutGeneration_ != font().generation()) {
    layout_ = LayoutText(GetChars(), Settings(scale), r);
    layoutRect_ = r;
    layoutScale_ = scale;
    layoutGeneration_ = font().generation();
    layoutValid_ = true;
  }
  return layout_;
}

bool Text::NeedsRebuild() { return layoutGeneration_ != font().generation(); }

const UITexture* Text::mainTexture() const { return font().atlas().get(); }
std::shared_ptr<UITexture> Text::mainTextureShared() const { return font().atlas(); }

void Text::PopulateMesh(UIMesh& mesh, const UIRect&, float canvasScale) {
  // The atlas may have been cleared since the last build: lay out again.
  const TextLayoutResult& l = GetLayout(canvasScale > 0 ? canvasScale : 1);
  for (const PlacedGlyph& g : l.glyphs) {
    // Untagged glyphs take the current colour rather than the one stored in the layout, so a new
    // colour needs no new layout. Tagged ones keep their own colour but fade with the label: tag
    // alpha 1 and label alpha 0.5 give 0.5.
    Color c = g.tagged ? Color(g.color.r, g.color.g, g.color.b, g.color.a * color.a) : color;
    mesh.AddQuad(g.min, g.max, g.uv0, g.uv1, c);
  }
}

}  // namespace vexo
