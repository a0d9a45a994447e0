#pragma once
// What rides on a moving platform: the loose bodies (the car, pieces) resting
// on top of its solid colliders. A platform gathers them just before it moves
// and carries them by the same motion, so the car neither slides off a
// shuttle nor is left behind by a turntable. Bodies are moved with
// MovePosition/MoveRotation, which keeps their drawn path smooth.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace vexo {

class Collider;
class Component;
class Rigidbody;

class PlatformRiders {
 public:
  // How far above the top of the platform a body may rest and still ride.
  static constexpr float kRideHeight = 0.5f;

  // Finds the riders of the static, solid colliders on `platform`'s object and below.
  void Gather(const Component& platform);
  void Carry(const Vector3& displacement);
  // Turns the riders about `pivot` (positions and headings).
  void Turn(const Vector3& pivot, const Quaternion& rotation);

  size_t count() const { return riders_.size(); }

 private:
  std::vector<Ref<Rigidbody>> riders_;
  std::vector<Ref<Collider>> colliders_;
  bool collidersFound_ = false;
};

}  // namespace vexo
