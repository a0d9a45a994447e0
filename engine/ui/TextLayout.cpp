/*
 * Turns marked-up UTF-8 into styled characters, then into placed glyphs, lines and caret
 * positions. ParseRichText decodes the text, lets ApplyTag push and pop styles, and stamps the
 * current style on each character it emits. LayoutText takes those characters in passes: advances,
 * line breaks, line metrics, truncation, then placement, where later passes rely on the indexes
 * and baselines of earlier ones. Its lengths are in layout units; glyphs are fetched at size times
 * pixelsPerUnit and divided back.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/ui/Font.h"

namespace vexo {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // Stands for a byte that starts no known sequence or whose sequence runs past the end; one
    // byte is then skipped, so decoding goes on.
    char32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
      cp = char32_t(c & 0x1F) << 6 | char32_t(s[i + 1] & 0x3F);
      n = 2;
    } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
      // Bytes E2 82 AC give 0x2000 | 0x80 | 0x2C = U+20AC.
      cp = char32_t(c & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | char32_t(s[i + 2] & 0x3F);
      n = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
      cp = char32_t(c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6 |
           char32_t(s[i + 3] & 0x3F);
      n = 4;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

namespace {

std::optional<float> ParseNumber(std::string_view s) {
  if (s.empty()) return std::nullopt;
  float v = 0;
  const char* b = s.data();
  // from_chars takes no leading plus, so it is skipped by hand.
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  // The whole string has to be a number: 12px is refused.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Styles open at the current point of the text. Colours, sizes and alignments are stacks, so a
// closing tag brings back the outer one; the line height is a single value, so closing it clears
// it even when tags were nested.
struct Style {
  std::vector<Color> colors;
  std::vector<float> sizes;
  std::vector<TextAlign> aligns;
  std::optional<float> lineHeight;
  bool lineHeightPercent = false;
};

// Applies one tag body (between < and >); false when it is not a known tag.
bool ApplyTag(std::string_view tag, Style& st, float baseSize) {
  auto lower = [](std::string_view s) {
    std::string o(s);
    for (char& ch : o) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return o;
  };
  if (tag.empty()) return false;
  if (tag[0] == '/') {
    std::string name = lower(tag.substr(1));
    if (name == "color") {
      // A closing tag with nothing open is still accepted, so it vanishes from the text.
      if (!st.colors.empty()) st.colors.pop_back();
    } else if (name == "size") {
      if (!st.sizes.empty()) st.sizes.pop_back();
    } else if (name == "align") {
      if (!st.aligns.empty()) st.aligns.pop_back();
    } else if (name == "line-height") {
      st.lineHeight.reset();
    } else {
      return false;
    }
    return true;
  }
  size_t eq = tag.find('=');
  if (eq == std::string_view::npos) return false;
  std::string name = lower(tag.substr(0, eq));
  std::string_view value = tag.substr(eq + 1);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  if (name == "color") {
    std::optional<Color> c;
    if (!value.empty() && value[0] == '#') {
      c = Color::ParseHtml(value);
    } else {
      static const std::pair<const char*, Color> named[] = {
          {"white", Color::white()}, {"black", Color::black()}, {"red", Color::red()},
          {"green", Color::green()}, {"blue", Color::blue()}, {"yellow", Color::yellow()}};
      std::string v = lower(value);
      for (auto& [n, col] : named) {
        if (v == n) c = col;
      }
    }
    if (!c) return false;
    st.colors.push_back(*c);
    return true;
  }
  if (name == "size") {
    float current = st.sizes.empty() ? baseSize : st.sizes.back();
    std::optional<float> v;
    // Percentages go by the base size, signed values by the enclosing size. With base 24 inside a
    // size of 30, 150% gives 36, +4 gives 34 and 18 gives 18.
    if (!value.empty() && value.back() == '%') {
      if (auto p = ParseNumber(value.substr(0, value.size() - 1))) v = baseSize * *p / 100.0f;
    } else if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
      if (auto p = ParseNumber(value)) v = current + *p;
    } else {
      v = ParseNumber(value);
    }
    if (!v || *v < 0) return false;
    st.sizes.push_back(*v);
    return true;
  }
  if (name == "align") {
    std::string v = lower(value);
    if (v == "left") st.aligns.push_back(TextAlign::Left);
    else if (v == "center") st.aligns.push_back(TextAlign::Center);
    else if (v == "right") st.aligns.push_back(TextAlign::Right);
    else return false;
    return true;
  }
  if (name == "line-height") {
    if (!value.empty() && value.back() == '%') {
      auto p = ParseNumber(value.substr(0, value.size() - 1));
      if (!p) return false;
      st.lineHeight = *p / 100.0f;
      st.lineHeightPercent = true;
      return true;
    }
    if (value.size() > 2 && lower(value.substr(value.size() - 2)) == "em") {
      auto p = ParseNumber(value.substr(0, value.size() - 2));
      if (!p) return false;
      // 1.5em with a base size of 20 gives 30 units.
      st.lineHeight = *p * baseSize;
      st.lineHeightPercent = false;
      return true;
    }
    auto p = ParseNumber(value);
    if (!p) return false;
    st.lineHeight = *p;
    st.lineHeightPercent = false;
    return true;
  }
  return false;
}

}  // namespace

std::vector<StyledChar> ParseRichText(std::string_view text, float baseSize, bool richText) {
  std::u32string cps = DecodeUtf8(text);
  std::vector<StyledChar> out;
  out.reserve(cps.size());
  Style st;
  auto emit = [&](char32_t cp, int src) {
    StyledChar c;
    c.cp = cp;
    // Index among the decoded code points, tags included: an A right after an 11-character tag at
    // the start has source 11.
    c.source = src;
    if (!st.colors.empty()) c.color = st.colors.back();
    c.size = st.sizes.empty() ? 0 : st.sizes.back();
    if (!st.aligns.empty()) c.align = st.aligns.back();
    c.lineHeight = st.lineHeight;
    c.lineHeightPercent = st.lineHeightPercent;
    out.push_back(c);
  };
  for (size_t i = 0; i < cps.size(); ++i) {
    if (richText && cps[i] == U'<') {
      size_t close = cps.find(U'>', i + 1);
      size_t nextOpen = cps.find(U'<', i + 1);
      // Another opening bracket before the closing one means this bracket is plain text. An
      // unknown tag also falls through: its bracket is emitted and the rest is read as ordinary
      // characters.
      if (close != std::u32string::npos && (nextOpen == std::u32string::npos || nextOpen > close)) {
        std::string body = EncodeUtf8(std::u32string_view(cps).substr(i + 1, close - i - 1));
        if (ApplyTag(body, st, baseSize)) {
          i = close;
          continue;
        }
      }
    }
    // Carriage returns are dropped, so a CR LF pair makes one break.
    if (cps[i] == U'\r') continue;
    emit(cps[i], int(i));
  }
  return out;
}

namespace {

struct Item {
  int index;  // into chars
  float advance;
  float size;
  bool space;
};

float AlignFactor(TextAlign a) { return a == TextAlign::Left ? 0.0f : a == TextAlign::Center ? 0.5f : 1.0f; }

}  // namespace

TextLayoutResult LayoutText(const std::vector<StyledChar>& chars, const TextSettings& s, const UIRect& rect) {
  TextLayoutResult out;
  Font& font = *s.font;
  const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1;
  // Whole pixels, at least 1: size 15 at 1.5 pixels per unit is 22.5, fetched at 23.
  auto pixelSize = [&](float size) { return std::max(1, int(std::lround(size * ppu))); };
  auto sizeOf = [&](const StyledChar& c) { return c.size > 0 ? c.size : s.fontSize; };

  // --- break into lines
  struct RawLine {
    int first, end;                  // chars [first, end) excluding the break
    std::optional<float> gapOverride;  // line-height at the line's end (units)
    bool gapPercent = false;
    bool hardBreak = false;
  };
  std::vector<RawLine> raw;
  const float maxWidth = s.wrap ? rect.width : std::numeric_limits<float>::infinity();
  std::vector<float> advances(chars.size(), 0);
  for (size_t i = 0; i < chars.size(); ++i) {
    const StyledChar& c = chars[i];
    if (c.cp == U'\n') continue;
    int px = pixelSize(sizeOf(c));
    advances[i] = font.GetGlyph(c.cp, px).advance / ppu;
    // The pair's kerning moves this character: it belongs to the one before.
    if (i > 0 && chars[i - 1].cp != U'\n') advances[i - 1] += font.Kerning(chars[i - 1].cp, c.cp, px) / ppu;
  }
  int lineStart = 0;
  float pen = 0;
  int lastSpace = -1;
  for (int i = 0; i < int(chars.size()); ++i) {
    const StyledChar& c = chars[size_t(i)];
    if (c.cp == U'\n') {
      raw.push_back({lineStart, i, c.lineHeight, c.lineHeightPercent, true});
      lineStart = i + 1;
      pen = 0;
      lastSpace = -1;
      continue;
    }
    bool space = c.cp == U' ' || c.cp == U'\t';
    // Spaces do not start a break and may hang past the edge. The i > lineStart test leaves at
    // least one character on a line even when it is too wide; 1e-3 absorbs float rounding.
    if (!space && pen + advances[size_t(i)] > maxWidth + 1e-3f && i > lineStart) {
      // With advances of 10 and a width of 50, "aaa bbb" overflows at index 5: the line is [0, 3),
      // the next starts at 4 and pen restarts at 10, the width of the b already passed.
      int breakAt = lastSpace > lineStart ? lastSpace : i;  // the space itself is dropped
      raw.push_back({lineStart, breakAt, c.lineHeight, c.lineHeightPercent, false});
      lineStart = breakAt == i ? i : breakAt + 1;
      pen = 0;
      for (int k = lineStart; k < i; ++k) pen += advances[size_t(k)];
      lastSpace = -1;
    }
    if (space) lastSpace = i;
    pen += advances[size_t(i)];
  }
  // Runs for empty text too, so there is at least one line, and a trailing newline gets an empty
  // line after it.
  raw.push_back({lineStart, int(chars.size()), std::nullopt, false, false});

  // --- measure lines and stack them
  float y = 0;  // baseline, from the top of the block going down (negative)
  float bottom = 0;
  out.caretX.assign(chars.size() + 1, 0);
  out.caretLine.assign(chars.size() + 1, 0);
  for (size_t li = 0; li < raw.size(); ++li) {
    const RawLine& r = raw[li];
    TextLine line;
    line.firstChar = r.first;
    line.endChar = r.end;
    float maxSize = 0;
    float width = 0, trimmed = 0;
    for (int i = r.first; i < r.end; ++i) {
      maxSize = std::max(maxSize, sizeOf(chars[size_t(i)]));
      width += advances[size_t(i)];
      // Trailing spaces do not count towards the width used for alignment.
      if (chars[size_t(i)].cp != U' ') trimmed = width;
    }
    // An empty line takes its height from the break character it starts at, or from the default
    // size at the end of the text.
    if (maxSize == 0) maxSize = r.first < int(chars.size()) ? sizeOf(chars[size_t(r.first)]) : s.fontSize;
    FontMetrics m = font.Metrics(pixelSize(maxSize));
    line.ascent = m.ascender / ppu;
    line.descent = m.descender / ppu;
    line.width = trimmed;
    // Puts the top of the first line at 0; placement shifts the block later.
    if (li == 0) y = -line.ascent;
    line.baseline = y;
    bottom = std::min(bottom, y - line.descent);
    out.width = std::max(out.width, trimmed);
    out.lines.push_back(line);
    // Gap to the next line.
    float normal = m.lineHeight / ppu * s.lineSpacing;
    float gap = normal;
    // With a normal gap of 30, 80% gives 24; a plain value replaces the gap, line spacing
    // included.
    if (r.gapOverride) gap = r.gapPercent ? normal * *r.gapOverride : *r.gapOverride;
    y -= gap;
  }
  out.height = -bottom;

  // --- vertical truncation
  if (s.truncate && std::isfinite(rect.height)) {
    size_t keep = out.lines.size();
    for (size_t li = 0; li < out.lines.size(); ++li) {
      const TextLine& l = out.lines[li];
      // A line whose bottom falls below the rect goes, with those after it; the first stays
      // however small the rect. For height 50 and bottoms at 24, 48 and 72, the third is dropped.
      // out.width and out.height still cover the whole text.
      if (li > 0 && -(l.baseline - l.descent) > rect.height + 0.5f) {
        keep = li;
        break;
      }
    }
    out.lines.resize(keep);
  }

  // --- place the block in the rect
  int va = int(s.alignment) / 3, ha = int(s.alignment) % 3;
  float top = rect.yMax();
  float shown = 0;
  for (auto& l : out.lines) shown = std::max(shown, -(l.baseline - l.descent));
  if (va == 1) top = rect.yMax() - (rect.height - shown) * 0.5f;
  if (va == 2) top = rect.yMin() + shown;
  if (!std::isfinite(rect.height)) top = 0;
  const TextAlign defaultAlign = ha == 0 ? TextAlign::Left : ha == 1 ? TextAlign::Center : TextAlign::Right;
  const float rx = std::isfinite(rect.width) ? rect.x : 0;
  // With no finite width, lines align within the widest one.
  const float rw = std::isfinite(rect.width) ? rect.width : out.width;

  for (size_t li = 0; li < out.lines.size(); ++li) {
    TextLine& l = out.lines[li];
    l.baseline += top;
    // The first character with an alignment of its own decides for the whole line.
    TextAlign align = defaultAlign;
    for (int i = l.firstChar; i < l.endChar; ++i) {
      if (chars[size_t(i)].align) {
        align = *chars[size_t(i)].align;
        break;
      }
    }
    l.left = rx + (rw - l.width) * AlignFactor(align);
    float x = l.left;
    for (int i = l.firstChar; i < l.endChar; ++i) {
      const StyledChar& c = chars[size_t(i)];
      out.caretX[size_t(i)] = x;
      out.caretLine[size_t(i)] = int(li);
      int px = pixelSize(sizeOf(c));
      const Glyph& g = font.GetGlyph(c.cp, px);
      // Glyphs without pixels get no quad, but still move x on.
      if (g.width > 0 && g.height > 0) {
        PlacedGlyph pg;
        // bearingY is the glyph's top above the baseline, so its bottom is bearingY - height: 20
        // and 24 at 2 pixels per unit put it 2 units below.
        pg.min = Vector2(x + float(g.bearingX) / ppu, l.baseline + float(g.bearingY - g.height) / ppu);
        pg.max = pg.min + Vector2(float(g.width), float(g.height)) / ppu;
        pg.uv0 = g.uv0;
        pg.uv1 = g.uv1;
        pg.color = c.color ? *c.color : s.color;
        pg.tagged = c.color.has_value();
        pg.cp = c.cp;
        pg.source = c.source;
        pg.line = int(li);
        out.glyphs.push_back(pg);
      }
      x += advances[size_t(i)];
    }
    // The break (or the end) gets the caret after the line's last character.
    size_t after = size_t(l.endChar);
    // When a word was split with no space dropped, this index is also the next line's first
    // character, and the next pass overwrites it, so the caret shows there.
    if (after < out.caretX.size()) {
      out.caretX[after] = x;
      out.caretLine[after] = int(li);
    }
  }
  return out;
}

}  // namespace vexo
