/*
 * Turns signed distances, negative inside a shape and positive outside, into anti-aliased pixels.
 * Each paint call evaluates its shape at the pixel centres, converts distance to coverage and
 * changes the shared premultiplied buffer, so call order decides what ends up on top. ToTexture
 * converts a copy to straight alpha and leaves the buffer as it was.
 */
#include "game/ui/style/SpritePainter.h"

#include <algorithm>
#include <cmath>

namespace vexo::sdf {

float Circle(Vector2 p, Vector2 centre, float radius) { return glm::length(p - centre) - radius; }

// Measures to a core box shrunk by the radius, then subtracts the radius. With half size 1 and
// radius 0.6875 the centre gives -0.3125 - 0.6875 = -1. The radius must fit within both half
// sizes.
float RoundBox(Vector2 p, Vector2 centre, Vector2 half, float radius, float degrees) {
  Vector2 q = p - centre;
  if (degrees != 0) {
    float a = glm::radians(degrees);
    float c = std::cos(a), s = std::sin(a);
    // Turning the point backwards turns the box counter-clockwise; -45 leans an upright box to the
    // upper right.
    q = Vector2(c * q.x + s * q.y, -s * q.x + c * q.y);
  }
  Vector2 d = glm::abs(q) - half + Vector2(radius);
  return glm::length(glm::max(d, Vector2(0))) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

float Capsule(Vector2 p, Vector2 a, Vector2 b, float radius) {
  Vector2 pa = p - a, ba = b - a;
  // The floor on the divisor makes a line with equal ends a plain circle.
  float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - radius;
}

// Keeps the smallest squared edge distance and flips the sign at edge crossings, so either winding
// works. The list must not be empty, and neighbouring points, last and first included, must differ
// because edge length is a divisor.
float Polygon(Vector2 p, const std::vector<Vector2>& v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vector2 e = v[j] - v[i], w = p - v[i];
    Vector2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

Painter::Painter(int width, int height)
    : width_(width), height_(height), unitsPerPixel_(2.0f / float(std::min(width, height))),
      premultiplied_(size_t(width) * size_t(height), Color::clear()) {}

Vector2 Painter::PointOf(int x, int y) const {
  // Pixel centres; the shorter side spans -1..1, the longer one more.
  return {(float(x) + 0.5f - float(width_) * 0.5f) * unitsPerPixel_,
          (float(y) + 0.5f - float(height_) * 0.5f) * unitsPerPixel_};
}

// The ramp is centred on the outline. At 128 pixels without softness it is 0.015625 units wide:
// coverage is 0.5 on the outline and 0 from about 0.0078 outwards.
float Painter::Coverage(float distance, float soft) const {
  float edge = unitsPerPixel_ + soft;
  return std::clamp(0.5f - distance / edge, 0.0f, 1.0f);
}

void Painter::Fill(const Shape& shape, const Color& color, float soft) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float a = Coverage(shape(PointOf(x, y)), soft) * color.a;
      if (a <= 0) continue;
      Color& dst = premultiplied_[size_t(y) * size_t(width_) + size_t(x)];
      dst = Color(color.r * a, color.g * a, color.b * a, a) + dst * (1 - a);
    }
  }
}

void Painter::FillGradient(const Shape& shape, const Color& bottom, const Color& top) {
  for (int y = 0; y < height_; ++y) {
    Color color = Color::Lerp(bottom, top, (float(y) + 0.5f) / float(height_));
    for (int x = 0; x < width_; ++x) {
      float a = Coverage(shape(PointOf(x, y)), 0) * color.a;
      if (a <= 0) continue;
      Color& dst = premultiplied_[size_t(y) * size_t(width_) + size_t(x)];
      dst = Color(color.r * a, color.g * a, color.b * a, a) + dst * (1 - a);
    }
  }
}

// Scales colour and alpha together, so a partly erased edge keeps its hue. Later fills can paint
// into the hole.
void Painter::Erase(const Shape& shape) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float keep = 1 - Coverage(shape(PointOf(x, y)), 0);
      premultiplied_[size_t(y) * size_t(width_) + size_t(x)] =
          premultiplied_[size_t(y) * size_t(width_) + size_t(x)] * keep;
    }
  }
}

std::shared_ptr<UITexture> Painter::ToTexture() const {
  auto texture = std::make_shared<UITexture>(width_, height_);
  auto& px = texture->pixels();
  auto q = [](float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  for (size_t i = 0; i < premultiplied_.size(); ++i) {
    const Color& c = premultiplied_[i];
    // Straight alpha for the UI's blending; fully clear pixels stay white so
    // filtering at the edges never pulls in a dark fringe.
    Color s = c.a > 0 ? Color(c.r / c.a, c.g / c.a, c.b / c.a, c.a) : Color(1, 1, 1, 0);
    px[i * 4 + 0] = q(s.r);
    px[i * 4 + 1] = q(s.g);
    px[i * 4 + 2] = q(s.b);
    px[i * 4 + 3] = q(s.a);
  }
  return texture;
}

}  // namespace vexo::sdf
