/*
 * Holds a box as centre and half size and derives its corners and full size on demand.
 */
#pragma once
#include "engine/core/Math.h"

namespace vexo {

// Axis-aligned box given by centre and half size.
struct Bounds {
  Vector3 center{0};
  Vector3 extents{0};

  // A default box is a single point at the origin, so encapsulating into it keeps the origin
  // inside.
  Bounds() = default;
  // Takes the full size, not the half size: 4 is stored as 2.
  Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(const Vector3& mn, const Vector3& mx);
  void Encapsulate(const Vector3& point);
  void Encapsulate(const Bounds& other);
  void Expand(float amount);
  bool Contains(const Vector3& point) const;
  bool Intersects(const Bounds& other) const;
  Vector3 ClosestPoint(const Vector3& point) const;
  float SqrDistance(const Vector3& point) const;
};

}  // namespace vexo
