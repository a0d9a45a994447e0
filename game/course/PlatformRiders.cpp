/*
 * Collects the dynamic bodies resting on a platform and applies the platform's own motion to them.
 * Gather rebuilds the rider list from a thin box above each solid collider, and Carry or Turn then
 * moves that list, so Gather has to run before the platform moves, while the bodies still stand
 * over its old surface.
 */
#include "game/course/PlatformRiders.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace vexo {

void PlatformRiders::Gather(const Component& platform) {
  riders_.clear();
  // The platform's colliders are looked up once, inactive ones too (a piece
  // switched on later still carries): a platform gathers every frame.
  if (!collidersFound_) {
    for (Collider* c : platform.GetComponentsInChildren<Collider>(true)) colliders_.emplace_back(c);
    collidersFound_ = true;
  }
  for (const Ref<Collider>& ref : colliders_) {
    Collider* solid = ref.get();
    if (!solid || solid->isTrigger() || solid->attachedRigidbody() || !solid->isInSimulation()) continue;
    const Bounds b = solid->bounds();
    const float top = b.max().y;
    // The slab stands on the top face of the bounds: with top at 2 it is centred at y 2.25 with
    // half height 0.25, covering 2 to 2.5.
    const Vector3 slabCenter{b.center.x, top + kRideHeight * 0.5f, b.center.z};
    const Vector3 slabHalf{b.extents.x, kRideHeight * 0.5f, b.extents.z};
    for (Collider* other : Physics::OverlapBoxMovingBodies(slabCenter, slabHalf, Quat::identity)) {
      Rigidbody* body = other->attachedRigidbody();
      if (!body || body->isKinematic()) continue;
      // Resting on top, not leaning against a side.
      if (body->position().y < top) continue;
      // A body with several colliders, or one standing across two platform colliders, is found
      // more than once but must be moved once.
      if (std::find(riders_.begin(), riders_.end(), body) == riders_.end()) riders_.emplace_back(body);
    }
  }
}

void PlatformRiders::Carry(const Vector3& displacement) {
  for (const Ref<Rigidbody>& rider : riders_) {
    if (Rigidbody* body = rider.get()) body->MovePosition(body->position() + displacement);
  }
}

void PlatformRiders::Turn(const Vector3& pivot, const Quaternion& rotation) {
  for (const Ref<Rigidbody>& rider : riders_) {
    Rigidbody* body = rider.get();
    if (!body) continue;
    body->MovePosition(pivot + rotation * (body->position() - pivot));
    body->MoveRotation(rotation * body->rotation());
  }
}

}  // namespace vexo
