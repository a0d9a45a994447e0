/*
 * Converts colours to and from hex text and samples gradients. ParseHtml and ToHtml map 0..1
 * channels to bytes and back, while Gradient::Evaluate runs one shared key search twice, for
 * colour and for alpha.
 */
#include "engine/core/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vexo {

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Color> Color::ParseHtml(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 4 && text.size() != 6 && text.size() != 8) return std::nullopt;
  std::vector<int> digits;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    digits.push_back(d);
  }
  // Alpha stays 1 when the text gives just three channels.
  float channel[4] = {1, 1, 1, 1};
  if (text.size() <= 4) {
    // Times 17 doubles the digit: 8 becomes 0x88 = 136, and F becomes 255.
    for (size_t i = 0; i < digits.size(); ++i) channel[i] = float(digits[i] * 17) / 255.0f;
  } else {
    for (size_t i = 0; i < digits.size() / 2; ++i) channel[i] = float(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
  }
  return Color(channel[0], channel[1], channel[2], channel[3]);
}

std::string Color::ToHtml(bool withAlpha) const {
  // Clamps first, so values above 1 are written as FF. Rounding brings back the exact bytes of a
  // parsed colour.
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[16];
  if (withAlpha) {
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
  } else {
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(r), byte(g), byte(b));
  }
  return buf;
}

namespace {
// Needs keys in ascending time and holds the end values outside them. Two keys at one time make a
// hard step: that time itself gives the first key's value, and just after it blending starts from
// the second.
template <typename Key, typename Value, typename Get>
Value EvaluateKeys(const std::vector<Key>& keys, float t, Value fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
      return Value(get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f);
    }
  }
  // A NaN t fails each comparison above and ends up here.
  return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float t) const {
  // Carries the arithmetic EvaluateKeys needs without alpha, which has its own keys and may change
  // at other times.
  struct Rgb {
    float r, g, b;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
  };
  Rgb rgb = EvaluateKeys(colorKeys, t, Rgb{1, 1, 1}, [](const ColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; });
  float alpha = EvaluateKeys(alphaKeys, t, 1.0f, [](const AlphaKey& k) { return k.alpha; });
  return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace vexo
