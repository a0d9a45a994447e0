#pragma once
// A box whose centre is moved to a followed position; the size stays as made.
#include "engine/core/Bounds.h"

namespace vexo {

class SyncBounds {
 public:
  SyncBounds(const Vector3& center, const Vector3& size) : bounds(center, size) {}
  void Sync(const Vector3& center) { bounds.center = center; }
  Bounds GetBounds() const { return bounds; }

  Bounds bounds;
};

}  // namespace vexo
