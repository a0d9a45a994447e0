// World ray tests with exact hits on boxes and spheres. Bullet casts a point
// against every convex shape with its general iterative solver; a stage is
// built of boxes and spheres, and the car asks for four rays and a sphere
// cast every step, so the closed-form hits below are most of what a ray costs.
// Everything else (meshes, hulls, bodies' compounds, a ray that starts inside
// a shape) goes through Bullet's own per-object test, and objects are visited
// in the broad phase's order as in btCollisionWorld::rayTest, so results are
// reported through the caller's callback exactly as Bullet reports them.
#include <cmath>

#include "engine/physics/PhysicsWorldImpl.h"

namespace vexo::detail {

namespace {

enum class PrimitiveHit { Miss, Hit, NotHandled };

// The ray from..to (fractions 0..1) against a box or a sphere at `pose`.
PrimitiveHit RayPrimitive(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                          const btVector3& to, btScalar& fraction, btVector3& normal) {
  if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    const btVector3 a = pose.invXform(from), d = pose.invXform(to) - a;
    if (std::fabs(a.x()) <= h.x() && std::fabs(a.y()) <= h.y() && std::fabs(a.z()) <= h.z()) {
      return PrimitiveHit::NotHandled;
    }
    btScalar enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (d[i] == 0) {
        if (std::fabs(a[i]) > h[i]) return PrimitiveHit::Miss;
        continue;
      }
      btScalar t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) enter = t0, axis = i;
      leave = std::min(leave, t1);
      if (enter > leave) return PrimitiveHit::Miss;
    }
    if (axis < 0) return PrimitiveHit::Miss;
    btVector3 local(0, 0, 0);
    local[axis] = d[axis] > 0 ? -1 : 1;
    fraction = enter;
    normal = pose.getBasis() * local;
    return PrimitiveHit::Hit;
  }
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
    const btVector3 m = from - pose.getOrigin(), d = to - from;
    const btScalar c = m.length2() - r * r;
    if (c <= 0) return PrimitiveHit::NotHandled;
    const btScalar b = m.dot(d), dd = d.length2();
    const btScalar disc = b * b - dd * c;
    if (b >= 0 || dd <= 0 || disc < 0) return PrimitiveHit::Miss;
    const btScalar t = (-b - std::sqrt(disc)) / dd;
    if (t > 1) return PrimitiveHit::Miss;
    fraction = t;
    normal = (m + d * t) / r;
    return PrimitiveHit::Hit;
  }
  return PrimitiveHit::NotHandled;
}

// Bullet's own test of one shape of `object` (a compound child when `child` >= 0,
// named in the result's shape info as Bullet's compound test names it).
struct ChildInfoAdder : btCollisionWorld::RayResultCallback {
  ChildInfoAdder(btCollisionWorld::RayResultCallback& forward, int childIndex) : user(forward), child(childIndex) {
    m_closestHitFraction = user.m_closestHitFraction;
    m_flags = user.m_flags;
  }
  bool needsCollision(btBroadphaseProxy* p) const override { return user.needsCollision(p); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
    const btScalar result = user.addSingleResult(r, normalInWorld);
    m_closestHitFraction = user.m_closestHitFraction;
    return result;
  }
  btCollisionWorld::RayResultCallback& user;
  int child;
};

struct Ray {
  btTransform fromTrans, toTrans;
  btCollisionWorld::RayResultCallback& callback;

  const btVector3& from() const { return fromTrans.getOrigin(); }
  const btVector3& to() const { return toTrans.getOrigin(); }

  // One shape of `object` at `pose`; `child` is its compound child index, or -1.
  void TestShape(const btCollisionObject* object, const btCollisionShape& shape, const btTransform& pose, int child) {
    btScalar fraction = 0;
    btVector3 normal;
    switch (RayPrimitive(shape, pose, from(), to(), fraction, normal)) {
      case PrimitiveHit::Miss:
        return;
      case PrimitiveHit::Hit: {
        if (!(fraction < callback.m_closestHitFraction)) return;
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult result(object, child >= 0 ? &info : nullptr, normal, fraction);
        callback.addSingleResult(result, true);
        return;
      }
      case PrimitiveHit::NotHandled:
        break;
    }
    btCollisionObjectWrapper wrap(nullptr, &shape, object, pose, -1, child);
    if (child < 0) {
      btCollisionWorld::rayTestSingleInternal(fromTrans, toTrans, &wrap, callback);
      return;
    }
    ChildInfoAdder adder(callback, child);
    btCollisionWorld::rayTestSingleInternal(fromTrans, toTrans, &wrap, adder);
  }

  // A compound of static primitives at the world's origin (a cell), through its own tree.
  void TestCompound(const btCollisionObject* object, const btCompoundShape& compound) {
    struct Leaves : btDbvt::ICollide {
      Leaves(Ray& r, const btCollisionObject* o, const btCompoundShape& c) : ray(r), object(o), shape(c) {}
      void Process(const btDbvtNode* leaf) override {
        const int i = leaf->dataAsInt;
        ray.TestShape(object, *shape.getChildShape(i), object->getWorldTransform() * shape.getChildTransform(i), i);
      }
      Ray& ray;
      const btCollisionObject* object;
      const btCompoundShape& shape;
    } leaves(*this, object, compound);
    const btTransform& pose = object->getWorldTransform();
    btDbvt::rayTest(compound.getDynamicAabbTree()->m_root, pose.invXform(from()), pose.invXform(to()), leaves);
  }

  void TestObject(const btCollisionObject* object) {
    const btCollisionShape* shape = object->getCollisionShape();
    const Proxy* proxy = ProxyOf(object);
    if (proxy && proxy->kind == ProxyKind::Cell && static_cast<const btCompoundShape*>(shape)->getDynamicAabbTree()) {
      TestCompound(object, *static_cast<const btCompoundShape*>(shape));
    } else if (proxy && proxy->kind == ProxyKind::Static) {
      TestShape(object, *shape, object->getWorldTransform(), -1);
    } else {
      btCollisionWorld::rayTestSingle(fromTrans, toTrans, const_cast<btCollisionObject*>(object), shape,
                                      object->getWorldTransform(), callback);
    }
  }
};

// The broad phase's walk, set up as btCollisionWorld::rayTest sets up its own.
struct BroadphaseRay : btBroadphaseRayCallback {
  explicit BroadphaseRay(Ray& r) : ray(r) {
    btVector3 dir = ray.to() - ray.from();
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1 : 0;
    }
    m_lambda_max = dir.dot(ray.to() - ray.from());
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (ray.callback.m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (ray.callback.needsCollision(object->getBroadphaseHandle())) ray.TestObject(object);
    return true;
  }
  Ray& ray;
};

}  // namespace

void RayTestWithPrimitives(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                           btCollisionWorld::RayResultCallback& callback) {
  Ray ray{btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), callback};
  BroadphaseRay walk(ray);
  world.getBroadphase()->rayTest(from, to, walk);
}

}  // namespace vexo::detail
