#pragma once
// Results handed out by the physics: query hits and contact reports.
// Collider/Rigidbody pointers in them are valid during the call that returned
// them (a query, or the callback they were passed to); keep Ref<> to hold on.
#include <vector>

#include "engine/core/Math.h"

namespace vexo {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Whether a query sees trigger volumes. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  Vector3 point{0};
  Vector3 normal{0};
  float distance = 0;  // along the ray / how far the swept sphere's centre travelled
  Collider* collider = nullptr;

  Rigidbody* rigidbody() const;
  Transform* transform() const;
  GameObject* gameObject() const;
};

struct ContactPoint {
  Vector3 point{0};
  Vector3 normal{0};  // points from the other collider towards this one
  float separation = 0;  // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// One collider pair in contact, as seen from one side ("this").
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its rigidbody, if any
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  // Velocity of this body minus the other's at the start of the step that
  // produced the report (before the solver resolved the contact).
  Vector3 relativeVelocity{0};
  // Total impulse the solver applied to this side in that step (N·s).
  Vector3 impulse{0};
  std::vector<ContactPoint> contacts;

  int contactCount() const { return int(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts.at(size_t(i)); }
};

}  // namespace vexo
