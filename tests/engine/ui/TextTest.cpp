/*
 * Checks text from tag parsing through layout to the label component. Markup becomes one styled
 * entry per code point, and the layout step turns those entries plus font, size and rectangle into
 * lines, glyph boxes and caret positions. The plain tests call these two steps directly, while the
 * fixture tests reach them through labels placed on a canvas. Expected values mostly come from the
 * font's own metrics, advances and kerning, with y growing upwards.
 */
#include "UITestUtil.h"

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

namespace vexo::test {
namespace {

// Drops the styles and keeps one code point per entry, so for ASCII text a position in the
// returned string is also an index into chars.
std::string Plain(const std::vector<StyledChar>& chars) {
  std::u32string s;
  for (auto& c : chars) s.push_back(c.cp);
  return EncodeUtf8(s);
}

// The zero line height covers the newline, so the break moves down by nothing and the
// right-aligned half lands on the first half's baseline. The closing tag puts the height back to 1
// for whatever follows.
const char* kCrownLine =
    "<align=left><color=#FFD700>Perfect</color> driving</align><line-height=0>\n<align=right> +100</align>"
    "<line-height=1>";
const char* kCubeLine = "<align=left>큐브 수집</align><line-height=0>\n<align=right> +5</align><line-height=1>";

TEST(RichText, RewardLineFormatsParse) {
  auto chars = ParseRichText(kCrownLine, 30, true);
  ASSERT_EQ(Plain(chars), "Perfect driving\n +100");
  EXPECT_EQ(chars[0].color, Color::ParseHtml("#FFD700"));
  EXPECT_EQ(chars[0].align, TextAlign::Left);
  // "Perfect" fills 0 to 6, so 7 is the space after it. The whole left part is 15 characters,
  // which puts the newline at 15 and the right-aligned space at 16.
  EXPECT_FALSE(chars[7].color.has_value());  // after </color>
  const StyledChar& brk = chars[15];
  ASSERT_EQ(brk.cp, U'\n');
  EXPECT_EQ(brk.lineHeight, 0.0f);
  EXPECT_FALSE(brk.align.has_value());  // after </align>
  EXPECT_EQ(chars[16].align, TextAlign::Right);

  auto cube = ParseRichText(kCubeLine, 30, true);
  EXPECT_EQ(Plain(cube), "큐브 수집\n +5");
  EXPECT_EQ(cube[0].align, TextAlign::Left);
  EXPECT_EQ(cube.back().align, TextAlign::Right);

  // Alpha colours, nested sizes and unknown tags (shown as they are).
  auto misc = ParseRichText("<color=#FF000080>a</color><b>b</b><size=50%>c<size=+4>d</size></size><color=#zz>e", 20,
                            true);
  // Unknown tags take up entries too: a is 0, the literal <b>b</b> is 1 to 8, c is 9 and d is 10.
  // 50% of 20 gives 10, and +4 adds to that enclosing size, not to the base, giving 14.
  EXPECT_EQ(Plain(misc), "a<b>b</b>cd<color=#zz>e");
  EXPECT_NEAR(misc[0].color->a, 128.0f / 255, 1e-3f);
  EXPECT_FLOAT_EQ(misc[9].size, 10);
  EXPECT_FLOAT_EQ(misc[10].size, 14);
  // With rich text off every tag is text.
  EXPECT_EQ(Plain(ParseRichText("<size=20>x</size>", 20, false)), "<size=20>x</size>");
}

TEST(RichText, SpeedLabelUsesASmallerUnit) {
  auto chars = ParseRichText("120<size=20>km/h</size>", 48, true);
  ASSERT_EQ(Plain(chars), "120km/h");
  EXPECT_FLOAT_EQ(chars[0].size, 0);  // the label's own size
  EXPECT_FLOAT_EQ(chars[3].size, 20);
  TextSettings s;
  s.font = Font::Default();
  s.fontSize = 48;
  auto layout = LayoutText(chars, s, UIRect{0, 0, 400, 100});
  ASSERT_EQ(layout.lines.size(), 1u);
  // The text has no spaces, so glyph and character indices agree: 0 is "1", 3 is "k" and 5 is "/".
  ASSERT_EQ(layout.glyphs.size(), 7u);
  float bigH = layout.glyphs[0].max.y - layout.glyphs[0].min.y;   // "1"
  float smallH = layout.glyphs[5].max.y - layout.glyphs[5].min.y; // "/"
  EXPECT_GT(bigH, 0);
  EXPECT_LT(smallH, bigH);
  // Both sizes sit on one baseline.
  EXPECT_NEAR(layout.glyphs[3].min.y, layout.glyphs[0].min.y, 2.0f);
}

TEST(TextLayoutTest, TwoAlignmentsShareOneVisualLine) {
  TextSettings s;
  s.font = Font::Default();
  s.fontSize = 30;
  const UIRect rect{-200, -25, 400, 50};
  for (const char* format : {kCrownLine, kCubeLine}) {
    auto layout = LayoutText(ParseRichText(format, 30, true), s, rect);
    ASSERT_EQ(layout.lines.size(), 2u) << format;
    const TextLine& left = layout.lines[0];
    const TextLine& right = layout.lines[1];
    EXPECT_FLOAT_EQ(left.baseline, right.baseline) << format;
    EXPECT_FLOAT_EQ(left.left, rect.xMin()) << format;
    EXPECT_NEAR(right.left + right.width, rect.xMax(), 1e-3f) << format;
    EXPECT_LT(left.left + left.width, right.left) << format;  // they do not overlap
    // The block is one line tall.
    FontMetrics m = s.font->Metrics(30);
    // With an ordinary line height the second line would add its own step to this total.
    EXPECT_NEAR(layout.height, m.ascender + m.descender, 1e-3f) << format;
  }
}

TEST(TextLayoutTest, WrapsAtSpacesTruncatesAndOverflows) {
  TextSettings s;
  s.font = Font::Default();
  s.fontSize = 20;
  auto chars = ParseRichText("one two three four five six seven", 20, true);
  auto wrapped = LayoutText(chars, s, UIRect{0, -30, 120, 30});
  // Relies on truncation and wrapping being on by default; the cases below switch them off one at
  // a time.
  EXPECT_EQ(wrapped.lines.size(), 1u);  // only the first line fits 30 units
  for (auto& l : wrapped.lines) EXPECT_LE(l.width, 120.0f);
  s.truncate = false;
  auto all = LayoutText(chars, s, UIRect{0, -30, 120, 30});
  EXPECT_GE(all.lines.size(), 3u);
  for (auto& l : all.lines) EXPECT_LE(l.width, 120.0f);
  s.wrap = false;
  auto one = LayoutText(chars, s, UIRect{0, -30, 120, 30});
  EXPECT_EQ(one.lines.size(), 1u);
  EXPECT_GT(one.width, 120.0f);
  // A word longer than the line breaks between characters.
  s.wrap = true;
  // Truncation is still off here, so the line count depends on the width alone.
  auto longWord = LayoutText(ParseRichText("abcdefghijklmnopqrstuvwxyz", 20, true), s, UIRect{0, -200, 60, 200});
  EXPECT_GT(longWord.lines.size(), 2u);
}

TEST(TextLayoutTest, KerningPairsTightenTheLine) {
  auto font = Font::Default();
  // Nanum Gothic has a kerning table; find one of the usual tight pairs in it.
  const char32_t pairs[][2] = {{U'A', U'V'}, {U'T', U'o'}, {U'V', U'a'}, {U'Y', U'o'}, {U'L', U'T'}, {U'A', U'T'}};
  const char32_t* found = nullptr;
  for (auto& p : pairs) {
    // Keeps the last pair that kerns. The pointer refers into pairs, and the assertion below must
    // stop the test before a null one is read.
    if (font->Kerning(p[0], p[1], 40) != 0) found = p;
  }
  ASSERT_NE(found, nullptr);
  TextSettings s;
  s.font = font;
  s.fontSize = 40;
  std::u32string both{found[0], found[1]};
  // The rectangle starts at x = 0 and is far wider than two letters, so the caret after the first
  // letter is its advance plus the kerning, with no offset or wrap.
  auto layout = LayoutText(ParseRichText(EncodeUtf8(both), 40, false), s, UIRect{0, -100, 1000, 100});
  float apart = font->GetGlyph(found[0], 40).advance;
  EXPECT_NEAR(layout.caretX[1], apart + font->Kerning(found[0], found[1], 40), 1e-3f);
  EXPECT_NE(layout.caretX[1], apart);
}

class LabelTest : public UIFixture {};

TEST_F(LabelTest, HangulMeasurementIsNonZeroAndStable) {
  Text* a = BoxWith<Text>(canvas->transform(), "a", {0, 0}, {600, 100});
  Text* b = BoxWith<Text>(canvas->transform(), "b", {0, 0}, {600, 100});
  a->SetFontSize(32);
  b->SetFontSize(32);
  a->SetText("게임을 종료하시겠습니까? Vexo");
  b->SetText("게임을 종료하시겠습니까? Vexo");
  float w = a->preferredWidth(), h = a->preferredHeight();
  EXPECT_GT(w, 200);
  EXPECT_LT(w, 600);
  EXPECT_GT(h, 30);
  // Exact equality is intended: asking again, or asking another label with the same text and size,
  // must give the identical width.
  EXPECT_EQ(a->preferredWidth(), w);
  EXPECT_EQ(b->preferredWidth(), w);
  EXPECT_TRUE(a->font().GetGlyph(U'게', 32).found);
  EXPECT_GT(a->font().GetGlyph(U'게', 32).width, 10);
  b->SetFontSize(64);
  EXPECT_NEAR(b->preferredWidth(), 2 * w, w * 0.05f);
  // The bold face is another face with the same Hangul.
  b->SetFontSize(32);
  b->SetFontName("NanumGothicBold");
  EXPECT_NE(&b->font(), &a->font());
  EXPECT_TRUE(b->font().GetGlyph(U'게', 32).found);
  EXPECT_GT(b->preferredWidth(), 200);
}

TEST_F(LabelTest, IconsComeFromTheIconFontIntoTheLabelsAtlas) {
  Text* t = BoxWith<Text>(canvas->transform(), "gems", {0, 0}, {400, 60});
  t->SetText(std::string(Icon::Diamond) + " 120 " + Icon::Trophy);
  const Glyph& gem = t->font().GetGlyph(U'\uf219', 24);
  EXPECT_TRUE(gem.found);
  EXPECT_GT(gem.width, 8);
  // Seven code points give five glyphs, because the two spaces produce none.
  EXPECT_EQ(t->GetLayout().glyphs.size(), 5u);  // gem, 1, 2, 0, trophy
  // A label exposes one main texture, so icon glyphs have to live in the same atlas as the letters
  // around them.
  EXPECT_EQ(t->mainTexture(), Font::Default()->atlas().get());
}

TEST_F(LabelTest, LineSpacingAndAlignmentMoveTheGlyphs) {
  Text* t = BoxWith<Text>(canvas->transform(), "t", {0, 0}, {400, 200});
  t->SetText("A\nB");
  float h1 = t->preferredHeight();
  t->SetLineSpacing(2);
  float h2 = t->preferredHeight();
  // No size is set on this label, so 24 has to match the default. Two lines have one gap between
  // them, so going from spacing 1 to 2 adds exactly one line height.
  FontMetrics m = t->font().Metrics(24);
  EXPECT_NEAR(h2 - h1, m.lineHeight, 1e-3f);
  t->SetAlignment(TextAnchor::MiddleRight);
  const auto& l = t->GetLayout();
  ASSERT_EQ(l.lines.size(), 2u);
  // The box is 400 wide and centred on the origin, so its right edge is at 200; likewise top and
  // bottom must cancel out below.
  EXPECT_NEAR(l.lines[0].left + l.lines[0].width, 200, 1e-3f);
  float top = l.lines[0].baseline + l.lines[0].ascent;
  float bottom = l.lines[1].baseline - l.lines[1].descent;
  EXPECT_NEAR(top + bottom, 0, 1e-3f);  // centred vertically
}

}  // namespace
}  // namespace vexo::test
