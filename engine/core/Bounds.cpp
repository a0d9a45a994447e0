/*
 * Box operations that work on the min and max corners and convert back to centre and half size
 * when the box changes.
 */
#include "engine/core/Bounds.h"

#include <algorithm>

namespace vexo {

void Bounds::SetMinMax(const Vector3& mn, const Vector3& mx) {
  center = (mn + mx) * 0.5f;
  extents = (mx - mn) * 0.5f;
}
void Bounds::Encapsulate(const Vector3& point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }
// Taking in both opposite corners is enough to cover the whole other box.
void Bounds::Encapsulate(const Bounds& other) {
  Encapsulate(other.min());
  Encapsulate(other.max());
}
// `amount` is added to the full size, half on each side: size 2 expanded by 1 becomes 3.
void Bounds::Expand(float amount) { extents += Vector3(amount * 0.5f); }
bool Bounds::Contains(const Vector3& p) const {
  Vector3 mn = min(), mx = max();
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}
// Boxes overlap when their ranges do on all three axes; merely touching counts.
bool Bounds::Intersects(const Bounds& o) const {
  Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}
Vector3 Bounds::ClosestPoint(const Vector3& p) const { return glm::clamp(p, min(), max()); }
// Zero for a point inside, since clamping leaves it unchanged.
float Bounds::SqrDistance(const Vector3& p) const { return Vec3::SqrMagnitude(ClosestPoint(p) - p); }

}  // namespace vexo
