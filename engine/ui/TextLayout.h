#pragma once
// Rich-text parsing and line layout of labels (measurement works headless).
//
// Tags: <color=#RRGGBB> <color=#RRGGBBAA> </color>, <size=N|N%|+N|-N> </size>,
// <align=left|center|right> </align>, <line-height=N|N%|Nem> </line-height>.
// Anything else in angle brackets is shown as text. A line's alignment is the
// one in force at its first character; the gap from a line to the next is the
// line-height in force where the line ends, so "A<line-height=0>\nB" puts B on
// A's visual line (two alignments can share one line).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace vexo {

class Font;

enum class TextAlign { Left, Center, Right };

// One character of parsed text with the style in force at it.
struct StyledChar {
  char32_t cp = 0;        // '\n' for a line break
  int source = 0;         // index of the codepoint in the source text
  std::optional<Color> color;
  float size = 0;         // 0: the label's size
  std::optional<TextAlign> align;
  std::optional<float> lineHeight;  // line-height in force (units), at breaks
  bool lineHeightPercent = false;   // lineHeight is a fraction of the normal gap
};

std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);

// Parses tags when `richText`; otherwise every character is plain.
std::vector<StyledChar> ParseRichText(std::string_view text, float baseSize, bool richText);

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct TextSettings {
  std::shared_ptr<Font> font;
  float fontSize = 24;
  Color color = Color::white();
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;            // break lines at the rect width
  bool truncate = true;        // drop lines that do not fit the rect height
  float lineSpacing = 1;       // multiplies the normal line gap
  float pixelsPerUnit = 1;     // raster density (canvas scale)
};

struct PlacedGlyph {
  Vector2 min, max;  // quad in rect space
  Vector2 uv0, uv1;
  Color color;
  bool tagged = false;  // coloured by a <color> tag (else the label's colour)
  char32_t cp = 0;
  int source = 0;
  int line = 0;
};

struct TextLine {
  float baseline = 0;  // rect space
  float left = 0;      // x of the line start
  float width = 0;
  float ascent = 0, descent = 0;
  int firstChar = 0, endChar = 0;  // indices into the styled characters
};

struct TextLayoutResult {
  std::vector<PlacedGlyph> glyphs;
  std::vector<TextLine> lines;
  // Caret x and line for each styled character index and one past the end.
  std::vector<float> caretX;
  std::vector<int> caretLine;
  float width = 0;   // widest line
  float height = 0;  // top of the first line to the bottom of the last
};

// Lays out `chars` in `rect`; with an infinite width nothing wraps.
TextLayoutResult LayoutText(const std::vector<StyledChar>& chars, const TextSettings& settings, const UIRect& rect);

}  // namespace vexo
