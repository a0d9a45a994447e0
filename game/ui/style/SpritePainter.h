#pragma once
// Paints anti-aliased vector shapes into RGBA pixels from signed distance
// functions: the game's panels and icons are drawn this way at start-up
// instead of being shipped as pictures. Coordinates are in a -1..1 square
// (y up) mapped onto the whole picture; distances are in the same units.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/ui/UIMesh.h"

namespace vexo::sdf {

using Shape = std::function<float(Vector2)>;

float Circle(Vector2 p, Vector2 centre, float radius);
// A box of half size `half` with corners rounded by `radius`, turned by `degrees`.
float RoundBox(Vector2 p, Vector2 centre, Vector2 half, float radius, float degrees = 0);
// A thick line from a to b with round ends.
float Capsule(Vector2 p, Vector2 a, Vector2 b, float radius);
// Any simple polygon (points in order).
float Polygon(Vector2 p, const std::vector<Vector2>& points);

inline float Union(float a, float b) { return std::min(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
inline float Ring(float d, float halfThickness) { return std::abs(d) - halfThickness; }

// Layers of shapes composed front over back, then turned into a texture.
class Painter {
 public:
  explicit Painter(int size) : Painter(size, size) {}
  Painter(int width, int height);

  // Fills a shape; `soft` widens the edge (soft shadows and glows), in shape units.
  void Fill(const Shape& shape, const Color& color, float soft = 0);
  // Fills with a vertical gradient from `bottom` to `top` across the picture.
  void FillGradient(const Shape& shape, const Color& bottom, const Color& top);
  // Takes coverage away (punches holes through everything painted so far).
  void Erase(const Shape& shape);

  std::shared_ptr<UITexture> ToTexture() const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  Vector2 PointOf(int x, int y) const;
  float Coverage(float distance, float soft) const;
  int width_, height_;
  float unitsPerPixel_;
  std::vector<Color> premultiplied_;
};

}  // namespace vexo::sdf
