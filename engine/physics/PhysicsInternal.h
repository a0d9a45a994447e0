#pragma once
// Private to engine/physics: the Bullet side of colliders and bodies.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace vexo::detail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// Static: one static collider's own object; Cell: the static colliders of one
// region merged into a compound shape (see StaticCells.cpp).
enum class ProxyKind : std::uint8_t { Static, Trigger, Body, Cell };

struct StaticCell;

// The user pointer of every btCollisionObject the physics owns.
struct Proxy {
  ProxyKind kind = ProxyKind::Static;
  Collider* collider = nullptr;  // Static and Trigger
  Rigidbody* body = nullptr;     // Body; the body a Trigger is attached to
  StaticCell* cell = nullptr;    // Cell
  bool dynamic = false;          // a non-kinematic body
  std::int64_t movedStep = -1;   // a static collider or trigger placed anew before this step
};

// One region's static colliders as the children of one compound shape; the
// object sits at the origin, so a child's transform is its world pose.
// A cell's compound. A child given a new shape in place grows the bounds to
// `lo`..`hi` (its new bounds) and counts as a change of the children, so the
// pair algorithms made for the old shape are dropped.
struct CellShape : btCompoundShape {
  CellShape() : btCompoundShape(true) {}
  void ChildShapeReplaced(const btVector3& lo, const btVector3& hi) {
    m_localAabbMin.setMin(lo);
    m_localAabbMax.setMax(hi);
    ++m_updateRevision;
  }
};

struct StaticCell {
  CellShape shape;  // with its own bounding-volume tree of the children
  btCollisionObject object;
  Proxy proxy;
  std::vector<Collider*> children;  // in the compound's child order
  bool inWorld = false;
};

inline Proxy* ProxyOf(const btCollisionObject* o) { return o ? static_cast<Proxy*>(o->getUserPointer()) : nullptr; }

struct ColliderState {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::shared_ptr<const CollisionMesh> meshKeep;
  // Own object for a static collider or a trigger (also one attached to a body).
  std::unique_ptr<btCollisionObject> object;
  Proxy proxy;
  Rigidbody* attached = nullptr;
  btTransform local = btTransform::getIdentity();  // pose relative to the attached body's object
  Vector3 builtScale{1};
  std::uint32_t seenVersion = 0;
  int staticIndex = -1;
  // A static collider merged into a region's compound: its cell and child index.
  StaticCell* cell = nullptr;
  int cellChild = -1;
  std::int64_t cellStep = -1;  // the step before which it joined its cell
  bool keepOwnObject = false;  // moved after joining: a mover keeps an object of its own
  bool inWorld = false;
  bool hull = false;  // a mesh built as its convex hull
};

// Kinematic bodies read their next pose from here (Bullet derives the
// velocity that pushes other bodies from the change).
struct KinematicMotionState : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& out) const override { out = pose; }
  void setWorldTransform(const btTransform&) override {}
};

struct BodyState;
struct ColliderState;

// Reaches the private state of the components (friend of both).
struct PhysicsAccess {
  static BodyState* Body(const Rigidbody& rb);
  static ColliderState* State(const Collider& c);
};

struct BodyState {
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  KinematicMotionState motion;
  Proxy proxy;
  std::vector<Collider*> solids;    // compound child order (one: the body's own shape)
  std::vector<Collider*> triggers;  // attached triggers, each with its own object
  btTransform offset = btTransform::getIdentity();  // object pose -> Bullet pose
  std::uint32_t seenVersion = 0;
  int index = -1;
  btTransform prevPose = btTransform::getIdentity();  // object poses of the last two steps
  btTransform currPose = btTransform::getIdentity();
  bool pendingMove = false;  // a kinematic MovePosition/MoveRotation waiting for the step
  // The transform shows the interpolated or extrapolated pose drawn this
  // frame rather than currPose; it goes back to currPose at the frame's end.
  bool drawnPose = false;
  btVector3 stepStartVelocity{0, 0, 0};
};

}  // namespace vexo::detail

namespace vexo::detail {

// World pose of a collider's shape as the simulation has it.
inline btTransform SimulatedPose(const Collider&, const ColliderState& s) {
  if (s.cell) return s.cell->shape.getChildTransform(s.cellChild);
  if (s.attached && !s.object) {
    const BodyState& b = *PhysicsAccess::Body(*s.attached);
    return b.body->getWorldTransform() * b.offset.inverse() * s.local;
  }
  return s.object ? s.object->getWorldTransform() : btTransform::getIdentity();
}

}  // namespace vexo::detail

namespace vexo::detail {
// Defaults for new physics worlds (the settings file sets them).
struct PhysicsDefaults {
  Vector3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
};
PhysicsDefaults& Defaults();
}  // namespace vexo::detail
