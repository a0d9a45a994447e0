/*
 * Checks small value types on their own: HTML colour parsing, gradient and curve evaluation, and
 * axis-aligned box queries. The tests build their inputs in place and compare the results with
 * numbers worked out by hand, so nothing carries over from one test to another. Interpolated
 * results are allowed a small tolerance, while values clamped to a key are compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Bounds.h"
#include "engine/core/Color.h"

using namespace vexo;

TEST(Color, ParsesHtmlForms) {
  struct Case {
    const char* text;
    bool ok;
    Color expected;
  } cases[] = {
      {"#43EFFF", true, {0x43 / 255.0f, 0xEF / 255.0f, 1.0f, 1.0f}},
      {"#43efff80", true, {0x43 / 255.0f, 0xEF / 255.0f, 1.0f, 0x80 / 255.0f}},
      {"FF0000", true, {1, 0, 0, 1}},
      {"#F00", true, {1, 0, 0, 1}},
      {"#12345", false, {}},
      {"#GG0000", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    auto parsed = Color::ParseHtml(c.text);
    // Has to be an assertion: the lines below dereference the optional, so a valid form that fails
    // to parse must end the test here.
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_NEAR(parsed->r, c.expected.r, 1e-5f) << c.text;
    EXPECT_NEAR(parsed->g, c.expected.g, 1e-5f) << c.text;
    EXPECT_NEAR(parsed->b, c.expected.b, 1e-5f) << c.text;
    EXPECT_NEAR(parsed->a, c.expected.a, 1e-5f) << c.text;
  }
  // 0x43 is 67, held as the float 67/255, and must round back to 67. The false argument leaves
  // alpha out, giving six digits.
  EXPECT_EQ(Color::ParseHtml("#43EFFF")->ToHtml(false), "#43EFFF");
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
  Gradient g;
  g.colorKeys = {{Color::red(), 0}, {Color::blue(), 1}};
  // Alpha ends at 0.5, where colour is only halfway, so the two key lists must be searched
  // separately. At 0.25 alpha is halfway from 1 to 0, hence 0.5.
  g.alphaKeys = {{1, 0}, {0, 0.5f}};
  Color mid = g.Evaluate(0.5f);
  EXPECT_NEAR(mid.r, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.b, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.a, 0.0f, 1e-5f);
  EXPECT_NEAR(g.Evaluate(0.25f).a, 0.5f, 1e-5f);
  // A time before the first key gives that key's colour, red.
  EXPECT_EQ(g.Evaluate(-1).r, 1.0f);
}

TEST(AnimationCurve, InterpolatesSmoothlyAndClampsOutside) {
  // Flat tangents: an ease between the two keys, symmetric about the middle.
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 2, 10);
  EXPECT_EQ(ease.Evaluate(-5), 0.0f);
  EXPECT_EQ(ease.Evaluate(5), 10.0f);
  EXPECT_NEAR(ease.Evaluate(1), 5.0f, 1e-5f);
  EXPECT_LT(ease.Evaluate(0.2f), 1.0f);  // slow start
  EXPECT_NEAR(ease.Evaluate(0.5f) + ease.Evaluate(1.5f), 10.0f, 1e-4f);
  // Linear tangents reproduce a straight line.
  AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 4);
  for (float t : {0.1f, 0.5f, 0.9f}) EXPECT_NEAR(line.Evaluate(t), 4 * t, 1e-5f);
  // Smooth keys pass through every key.
  AnimationCurve smooth = AnimationCurve::Smooth({{0, 0}, {1, 2}, {3, 1}});
  EXPECT_NEAR(smooth.Evaluate(1), 2.0f, 1e-5f);
  EXPECT_NEAR(smooth.Evaluate(3), 1.0f, 1e-5f);
  EXPECT_EQ(AnimationCurve().Evaluate(1), 0.0f);
}

TEST(Bounds, EncapsulatesAndTests) {
  // The second argument is the full size: 2 gives the range -1 to 1 on each axis, with the surface
  // counted as inside.
  Bounds b(Vec3::zero, Vector3(2));
  EXPECT_TRUE(b.Contains(Vector3(1, 1, 1)));
  EXPECT_FALSE(b.Contains(Vector3(1.1f, 0, 0)));
  b.Encapsulate(Vector3(3, 0, 0));
  EXPECT_FLOAT_EQ(b.max().x, 3.0f);
  EXPECT_FLOAT_EQ(b.min().x, -1.0f);
  // This box spans 2.75 to 5.25 in x and so overlaps the grown box, which now ends at 3.
  EXPECT_TRUE(b.Intersects(Bounds(Vector3(4, 0, 0), Vector3(2.5f))));
  EXPECT_FALSE(b.Intersects(Bounds(Vector3(10, 0, 0), Vector3(1))));
  // The nearest point is x = 3, two units away, and the distance comes back squared.
  EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(5, 0, 0)), 4.0f);
}
