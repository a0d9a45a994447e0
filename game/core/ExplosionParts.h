#pragma once
// The loose parts of something that blows apart and is put back together:
// each part's rest pose, and the kick that flings the parts apart.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"

namespace vexo {

// A part's local pose, recorded when constructed.
struct OriginalPosition {
  explicit OriginalPosition(Transform* t)
      : transform(t), position(t->localPosition()), rotation(t->localRotation()) {}
  // Local rotation first, then local position.
  void restore() const {
    if (!transform) return;
    transform->SetLocalRotation(rotation);
    transform->SetLocalPosition(position);
  }
  Ref<Transform> transform;
  Vector3 position;
  Quaternion rotation;
};

// Stops every part, then gives each an impulse of `force` in a random
// direction that never points down and a random torque of `torque`.
void BlowApart(const std::vector<Ref<Rigidbody>>& parts, float force, float torque);

}  // namespace vexo
