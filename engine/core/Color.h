/*
 * A float RGBA colour and a gradient made of separate colour and alpha keys. Channels are plain
 * floats that nothing here limits to 0..1; Lerp clamps its parameter, not the colours.
 */
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // Not the pure 1, 1, 0, so it does not equal a parsed "#FFFF00".
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  static Color Lerp(const Color& a, const Color& b, float t);
  // "#RGB", "#RRGGBB", "#RRGGBBAA" (and the same without '#'); nullopt when malformed.
  static std::optional<Color> ParseHtml(std::string_view text);
  // "#RRGGBBAA" (or "#RRGGBB" when `withAlpha` is false).
  std::string ToHtml(bool withAlpha = true) const;

  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Scales alpha as well: halving white gives a half-transparent grey.
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Compares floats exactly, so colours reached by different sums may differ.
  bool operator==(const Color&) const = default;
};

// Colour over a 0..1 parameter from colour keys and alpha keys (blended linearly).
struct Gradient {
  // Evaluate ignores the alpha of `color`; transparency comes from alphaKeys.
  struct ColorKey {
    Color color;
    float time = 0;
  };
  struct AlphaKey {
    float alpha = 1;
    float time = 0;
  };
  // The defaults give opaque white throughout. Replacement keys must be listed in ascending time,
  // because Evaluate does not sort them.
  std::vector<ColorKey> colorKeys{{Color::white(), 0}, {Color::white(), 1}};
  std::vector<AlphaKey> alphaKeys{{1, 0}, {1, 1}};

  Color Evaluate(float t) const;
};

}  // namespace vexo
