// Ray, sphere and overlap queries, and the overlap state as of the last step.
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <functional>

namespace vexo {

using namespace detail;

namespace {

// An explicit Collide overrides the world's setting. UseGlobal takes `global`, and any other value
// leaves triggers out even when `global` is true.
bool WantsTriggers(QueryTriggerInteraction q, bool global) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && global);
}

// A body none of whose solids is on a layer of `mask` (a vehicle's own sphere
// for its ground probes) is passed over before Bullet runs its shape test.
bool AnySolidIn(const Rigidbody& body, LayerMask mask) {
  // A body without solids yields false for every mask, so a query never reaches it.
  for (const Collider* solid : PhysicsAccess::Body(body)->solids) {
    if (mask.Contains(solid->gameObject()->layer())) return true;
  }
  return false;
}

// The coarse test per object, run before any shape test. It may let through too much but must not
// drop an object that holds a wanted collider, so the callbacks check the mask again on the
// collider of each hit.
bool ProxyPasses(const btBroadphaseProxy* p, LayerMask mask, bool triggers) {
  const Proxy* pr = ProxyOf(static_cast<btCollisionObject*>(p->m_clientObject));
  if (!pr) return false;
  if (pr->kind == ProxyKind::Trigger && !triggers) return false;
  // Cells hold colliders of several layers: their hits are tested one by one,
  // and so are those of a body with solids on several layers.
  if (pr->kind == ProxyKind::Cell) return true;
  // One matching solid admits the whole body. With solids on layers 3 and 5 and a mask of 5 only,
  // the body passes here and a hit on the layer 3 solid is turned down in addSingleResult.
  if (pr->kind == ProxyKind::Body) return AnySolidIn(*pr->body, mask);
  return mask.Contains(pr->collider->gameObject()->layer());
}

// Turns a hit on a Bullet object into the collider it belongs to. For a cell or a body of several
// solids, `m_triangleIndex` is read as the compound child index, which works because `solids`
// keeps the compound's child order. Returns null for an object without a proxy or a body without
// solids, and callers must allow for that.
Collider* ColliderOfShapeInfo(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  const Proxy* p = ProxyOf(o);
  if (!p) return nullptr;
  if (p->kind == ProxyKind::Cell) return CellChild(*p->cell, info ? info->m_triangleIndex : -1);
  if (p->kind != ProxyKind::Body) return p->collider;
  const BodyState& b = *PhysicsAccess::Body(*p->body);
  if (b.solids.empty()) return nullptr;
  if (b.solids.size() == 1) return b.solids[0];
  int child = info ? info->m_triangleIndex : 0;
  // A missing or unusable index falls back to the first solid: with 3 solids, -1 and 3 both become
  // 0.
  if (child < 0 || size_t(child) >= b.solids.size()) child = 0;
  return b.solids[size_t(child)];
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, LayerMask m, bool t)
      : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ProxyPasses(p, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    Collider* c = ColliderOfShapeInfo(r.m_collisionObject, r.m_localShapeInfo);
    // Returning the fraction unchanged leaves the ray at its present length, so a collider behind
    // the rejected one can still be found.
    if (!c || !mask.Contains(c->gameObject()->layer())) return m_closestHitFraction;
    // Set together with the base class's hit point and normal, so `collider` always belongs to the
    // closest hit kept so far.
    collider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  LayerMask mask;
  bool triggers;
  Collider* collider = nullptr;
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, LayerMask m, bool t, const btSphereShape& cast,
                std::function<bool(const btCollisionObject*, Collider*)> startsInside)
      : ClosestConvexResultCallback(from, to), mask(m), triggers(t), probe(cast), overlapsAtStart(std::move(startsInside)) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (!ProxyPasses(p, mask, triggers)) return false;
    // A primitive the sphere starts inside is skipped here, before Bullet
    // spends a penetration solve on it (a vehicle's own sphere on every probe).
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    // The start pose needs no rotation because the cast shape is a sphere. Only a result of 1
    // skips the object; any other goes on to the sweep, where `overlapsAtStart` decides for each
    // hit.
    btTransform start(btQuaternion::getIdentity(), m_convexFromWorld);
    return AnalyticOverlap(&probe, start, o->getCollisionShape(), o->getWorldTransform()) != 1;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // The base class stores whatever hit it is given, so a farther one has to be stopped here or
    // it would replace the closer hit and its collider.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    Collider* c = ColliderOfShapeInfo(r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!c || !mask.Contains(c->gameObject()->layer())) return m_closestHitFraction;
    // A shape the sphere already touches at its start is no hit. The fraction stays as it was, so
    // the sweep carries on to what lies beyond.
    if (overlapsAtStart(r.m_hitCollisionObject, c)) return m_closestHitFraction;
    collider = c;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
  LayerMask mask;
  bool triggers;
  // Held by reference: the sphere must outlive the callback, as it does in SphereCast, where both
  // are locals.
  const btSphereShape& probe;
  std::function<bool(const btCollisionObject*, Collider*)> overlapsAtStart;
  Collider* collider = nullptr;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const btCollisionObject* self, LayerMask m, bool t, bool onlyMovingBodies = false)
      : query(self), mask(m), triggers(t), movingBodiesOnly(onlyMovingBodies) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (movingBodiesOnly) {
      const Proxy* pr = ProxyOf(static_cast<btCollisionObject*>(p->m_clientObject));
      // Leaves out static colliders, cells, triggers and kinematic bodies, since `dynamic` is set
      // for non-kinematic bodies only.
      if (!pr || pr->kind != ProxyKind::Body || !pr->dynamic) return false;
    }
    return ProxyPasses(p, mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet can report points of shapes that are close but still apart. A distance of 0
    // (touching) or less counts as overlap.
    if (cp.getDistance() > 0) return 0;
    // The probe can arrive as either of the two wrappers, so the other side is found by comparing
    // objects.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
    Collider* c = ColliderOfWrapper(other);
    if (!c || !mask.Contains(c->gameObject()->layer())) return 0;
    if (c->isTrigger() && !triggers) return 0;
    // One pair of shapes can give several contact points, and a body several shapes; each collider
    // is listed once.
    if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
  const btCollisionObject* query;
  LayerMask mask;
  bool triggers;
  bool movingBodiesOnly;
  std::vector<Collider*> found;
};

bool FillHit(RaycastHit& hit, const btVector3& point, const btVector3& normal, float distance, Collider* collider) {
  if (!collider) return false;
  hit.point = FromBt(point);
  hit.normal = Vec3::Normalized(FromBt(normal));
  hit.distance = distance;
  hit.collider = collider;
  return true;
}

void SortById(std::vector<Collider*>& v) {
  // Makes the result's order depend on instance ids instead of the order in which Bullet reports
  // contacts.
  std::sort(v.begin(), v.end(), [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

struct OverlapFilter {
  LayerMask mask;
  bool triggers;
  bool movingBodiesOnly;
};

std::vector<Collider*> BoxOverlap(btCollisionWorld& world, const Vector3& center, const Vector3& halfExtents,
                                  const Quaternion& orientation, const OverlapFilter& filter) {
  // Negative extents are mirrored and zero ones get a sliver of thickness: (0, -2, 3) becomes
  // (0.00001, 2, 3).
  btBoxShape shape(ToBt(glm::max(glm::abs(halfExtents), Vector3(1e-5f))));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(ToBt(orientation), ToBt(center)));
  OverlapCallback cb(&probe, filter.mask, filter.triggers, filter.movingBodiesOnly);
  world.contactTest(&probe, cb);
  SortById(cb.found);
  return cb.found;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggerInteraction triggers) {
  Vector3 dir = Vec3::Normalized(direction);
  // Written as a negated comparison so that a NaN distance is refused too. `hit` is left untouched
  // on this path.
  if (Vec3::SqrMagnitude(dir) == 0 || !(maxDistance > 0)) return false;
  // The cap keeps the end point finite when the caller passes an infinite distance.
  float length = std::min(maxDistance, 10000.0f);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback cb(from, to, mask, WantsTriggers(triggers, queriesHitTriggers));
  RayTestWithPrimitives(*impl_->dynamics, from, to, cb);
  // `dir` has unit length, so the fraction scales straight to world units: 0.25 of a 40 unit ray
  // is a distance of 10.
  return cb.hasHit() && FillHit(hit, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * length, cb.collider);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
  Vector3 dir = Vec3::Normalized(direction);
  if (Vec3::SqrMagnitude(dir) == 0 || !(maxDistance > 0) || !(radius > 0)) return false;
  Impl& m = *impl_;
  float length = std::min(maxDistance, 10000.0f);
  btSphereShape cast(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  auto startsInside = [&](const btCollisionObject* o, Collider* c) {
    Impl::Part probe{nullptr, &cast, from};
    // A cell merges unrelated colliders of a region, so only the child that was hit is tested;
    // starting inside one must not hide its neighbours. For other objects, starting inside any
    // part discards hits on the whole object.
    if (ProxyOf(o)->kind == ProxyKind::Cell) return m.ShapesOverlap(probe, {c, c->state_->shape.get(), SimulatedPose(*c, *c->state_)});
    std::vector<Impl::Part> parts;
    m.PartsOf(const_cast<btCollisionObject*>(o), *o, parts);
    for (const auto& p : parts) {
      if (m.ShapesOverlap(probe, p)) return true;
    }
    return false;
  };
  SweepCallback cb(from.getOrigin(), to.getOrigin(), mask, WantsTriggers(triggers, queriesHitTriggers), cast, startsInside);
  SphereSweepWithPrimitives(*m.dynamics, cast, from.getOrigin(), to.getOrigin(), cb, 0);
  // The distance is how far the sphere's centre travels, not how far away the contact point is: a
  // sphere of radius 1 cast straight at a wall 10 away reports 9.
  return cb.hasHit() && FillHit(hit, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * length, cb.collider);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
  btSphereShape shape(std::max(radius, 1e-5f));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb(&probe, mask, WantsTriggers(triggers, queriesHitTriggers));
  impl_->dynamics->contactTest(&probe, cb);
  SortById(cb.found);
  return cb.found;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& orientation, LayerMask mask,
                                                QueryTriggerInteraction triggers) {
  return BoxOverlap(*impl_->dynamics, center, halfExtents, orientation,
                    OverlapFilter{mask, WantsTriggers(triggers, queriesHitTriggers), false});
}

std::vector<Collider*> PhysicsWorld::OverlapBoxMovingBodies(const Vector3& center, const Vector3& halfExtents,
                                                            const Quaternion& orientation, LayerMask mask) {
  // Triggers are refused outright, whatever `queriesHitTriggers` says.
  return BoxOverlap(*impl_->dynamics, center, halfExtents, orientation, OverlapFilter{mask, false, true});
}

bool PhysicsWorld::IsOverlapping(const Collider& a, const Collider& b) const {
  if (&a == &b) return false;
  // Looks the pair up in the stored overlaps and runs no shape test, so a collider moved since the
  // last step still gives the old answer.
  return impl_->WasOverlapping(KeyOf(&a, &b));
}

std::vector<Collider*> PhysicsWorld::OverlapsOf(const Collider& c) const {
  std::vector<Collider*> out;
  // Walks every stored pair, as `c` may be on either side of one. The result follows the order of
  // `overlaps` and is not sorted by id as the shape queries are.
  for (const auto& p : impl_->overlaps) {
    if (p.a == &c) out.push_back(p.b);
    else if (p.b == &c) out.push_back(p.a);
  }
  return out;
}

}  // namespace vexo
