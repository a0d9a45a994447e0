// World ray tests and sphere sweeps with exact hits on boxes and spheres.
// Bullet casts against every convex shape with its general iterative solvers;
// a level is mostly boxes and spheres, and a vehicle asks for four rays and a
// sphere sweep every step, so the closed-form hits below are most of what a
// cast costs. Everything else (meshes, hulls, bodies' compounds, a ray that
// starts inside a shape) goes through Bullet's own per-object test. Objects
// are visited in the broad phase's order and compound children in their
// tree's, as in btCollisionWorld::rayTest and convexSweepTest, and results
// are reported through the caller's callback exactly as Bullet reports them.
#include <cmath>
#include <limits>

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

// The earliest t in [0, 1] at which the point a + v t is `radius` from the
// origin, coming from farther out; false when it never is.
bool EnterSphere(const btVector3& a, const btVector3& v, btScalar radius, btScalar& t) {
  const btScalar c = a.length2() - radius * radius, b = a.dot(v), vv = v.length2();
  if (c <= 0 || b >= 0 || vv <= 0) return false;
  const btScalar disc = b * b - vv * c;
  if (disc < 0) return false;
  t = (-b - std::sqrt(disc)) / vv;
  return t <= 1;
}

// A sphere of `radius` swept from `from` to `to` against a box or a sphere
// at `pose`: the first touch, with the normal out of the shape and the touch
// point on its surface. A sweep that starts touching the shape misses it (the
// sweep callbacks skip what the sphere starts inside).
PrimitiveHit SweepPrimitive(btScalar radius, const btCollisionShape& shape, const btTransform& pose,
                            const btVector3& from, const btVector3& to, btScalar& fraction, btVector3& normal,
                            btVector3& point) {
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
    const btVector3 m = from - pose.getOrigin(), d = to - from;
    if (m.length2() <= (r + radius) * (r + radius)) return PrimitiveHit::Miss;
    btScalar t = 0;
    if (!EnterSphere(m, d, r + radius, t)) return PrimitiveHit::Miss;
    fraction = t;
    normal = (m + d * t).normalized();
    point = pose.getOrigin() + normal * r;
    return PrimitiveHit::Hit;
  }
  if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return PrimitiveHit::NotHandled;
  // In the box's frame the sphere's centre meets the box grown by the radius:
  // the faces pushed out, a cylinder round each edge, a sphere round each
  // corner. Bullet sweeps against a box's core rounded by its margin, so the
  // edges and corners here are rounded the same way.
  const auto& box = static_cast<const btBoxShape&>(shape);
  const btVector3 outer = box.getHalfExtentsWithMargin();
  const btVector3 a = pose.invXform(from), v = pose.invXform(to) - a;
  const btVector3 nearest(std::clamp(a.x(), -outer.x(), outer.x()), std::clamp(a.y(), -outer.y(), outer.y()),
                          std::clamp(a.z(), -outer.z(), outer.z()));
  if ((a - nearest).length2() <= radius * radius) return PrimitiveHit::Miss;
  const btVector3 h = box.getHalfExtentsWithoutMargin();
  const btScalar skin = radius;
  radius += box.getMargin();
  btScalar best = std::numeric_limits<btScalar>::max();
  btVector3 bestNormal(0, 0, 0);
  auto consider = [&](btScalar t, const btVector3& n) {
    if (t >= 0 && t <= 1 && t < best) best = t, bestNormal = n;
  };
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    for (btScalar s : {btScalar(-1), btScalar(1)}) {
      // Face i on side s.
      if (s * v[i] < 0) {
        const btScalar t = (s * (h[i] + radius) - a[i]) / v[i];
        const btVector3 q = a + v * t;
        if (std::fabs(q[j]) <= h[j] && std::fabs(q[k]) <= h[k]) {
          btVector3 n(0, 0, 0);
          n[i] = s;
          consider(t, n);
        }
      }
      // The edge along axis j at (i = s h_i, k = s2 h_k), and the corners.
      for (btScalar s2 : {btScalar(-1), btScalar(1)}) {
        const btScalar wi = a[i] - s * h[i], wk = a[k] - s2 * h[k];
        const btScalar uu = v[i] * v[i] + v[k] * v[k], wu = wi * v[i] + wk * v[k];
        const btScalar c = wi * wi + wk * wk - radius * radius;
        const btScalar disc = wu * wu - uu * c;
        if (c > 0 && wu < 0 && uu > 0 && disc >= 0) {
          const btScalar t = (-wu - std::sqrt(disc)) / uu;
          const btVector3 q = a + v * t;
          if (std::fabs(q[j]) <= h[j]) {
            btVector3 n(0, 0, 0);
            n[i] = q[i] - s * h[i];
            n[k] = q[k] - s2 * h[k];
            consider(t, n / radius);
          }
        }
        if (i == 0) {
          for (btScalar s3 : {btScalar(-1), btScalar(1)}) {
            btVector3 corner(0, 0, 0);
            corner[i] = s * h[i];
            corner[j] = s3 * h[j];
            corner[k] = s2 * h[k];
            btScalar t = 0;
            if (EnterSphere(a - corner, v, radius, t)) consider(t, (a + v * t - corner) / radius);
          }
        }
      }
    }
  }
  if (best > 1) return PrimitiveHit::Miss;
  fraction = best;
  normal = pose.getBasis() * bestNormal;
  point = pose(a + v * best - bestNormal * skin);
  return PrimitiveHit::Hit;
}

// How Bullet's compound tests name a child in a result's shape info.
btCollisionWorld::LocalShapeInfo ChildShapeInfo(int child) {
  btCollisionWorld::LocalShapeInfo info;
  info.m_shapePart = -1;
  info.m_triangleIndex = child;
  return info;
}

// Bullet's own test of a compound child, its results named by the child's
// index as Bullet's compound tests name them.
template <typename Callback, typename Result>
struct ChildInfoAdder : Callback {
  ChildInfoAdder(Callback& forward, int childIndex) : user(forward), child(childIndex) {
    this->m_closestHitFraction = user.m_closestHitFraction;
    if constexpr (requires { user.m_flags; }) this->m_flags = user.m_flags;
  }
  bool needsCollision(btBroadphaseProxy* p) const override { return user.needsCollision(p); }
  btScalar addSingleResult(Result& r, bool normalInWorld) override {
    btCollisionWorld::LocalShapeInfo info = ChildShapeInfo(child);
    if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
    const btScalar result = user.addSingleResult(r, normalInWorld);
    this->m_closestHitFraction = user.m_closestHitFraction;
    return result;
  }
  Callback& user;
  int child;
};

// A shape the closed forms do not cover, through Bullet's own test: `test`
// runs with the caller's callback, or for a compound child (`child` >= 0)
// with one that names the child in its results.
template <typename Result, typename Callback, typename Test>
void BulletShapeTest(Callback& callback, int child, Test test) {
  if (child < 0) {
    test(callback);
    return;
  }
  ChildInfoAdder<Callback, Result> adder(callback, child);
  test(adder);
}

// The broad phase's walk along a cast, set up as Bullet's world casts set up
// their own; `test` runs on each object the callback wants.
template <typename Callback, typename Test>
struct BroadphaseCast : btBroadphaseRayCallback {
  BroadphaseCast(const btVector3& from, const btVector3& to, Callback& cb, Test t) : callback(cb), test(t) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1 : 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (callback.m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (callback.needsCollision(object->getBroadphaseHandle())) test(object);
    return true;
  }
  Callback& callback;
  Test test;
};

// A region's merged shape (at the world's origin): its children one by one.
bool IsCell(const btCollisionObject* object) {
  const Proxy* proxy = ProxyOf(object);
  return proxy && proxy->kind == ProxyKind::Cell &&
         static_cast<const btCompoundShape*>(object->getCollisionShape())->getDynamicAabbTree();
}
bool IsOwnStatic(const btCollisionObject* object) {
  const Proxy* proxy = ProxyOf(object);
  return proxy && proxy->kind == ProxyKind::Static;
}

template <typename Visit>
struct CompoundLeaves : btDbvt::ICollide {
  CompoundLeaves(const btCompoundShape& c, Visit v) : compound(c), visit(v) {}
  void Process(const btDbvtNode* leaf) override { visit(leaf->dataAsInt); }
  const btCompoundShape& compound;
  Visit visit;
};

struct Ray {
  btTransform fromTrans, toTrans;
  btCollisionWorld::RayResultCallback& callback;

  // One shape of `object` at `pose`; `child` is its compound child index, or -1.
  void TestShape(const btCollisionObject* object, const btCollisionShape& shape, const btTransform& pose, int child) {
    btScalar fraction = 0;
    btVector3 normal;
    switch (RayPrimitive(shape, pose, fromTrans.getOrigin(), toTrans.getOrigin(), fraction, normal)) {
      case PrimitiveHit::Miss:
        return;
      case PrimitiveHit::Hit: {
        if (!(fraction < callback.m_closestHitFraction)) return;
        btCollisionWorld::LocalShapeInfo info = ChildShapeInfo(child);
        btCollisionWorld::LocalRayResult result(object, child >= 0 ? &info : nullptr, normal, fraction);
        callback.addSingleResult(result, true);
        return;
      }
      case PrimitiveHit::NotHandled:
        break;
    }
    btCollisionObjectWrapper wrap(nullptr, &shape, object, pose, -1, child);
    BulletShapeTest<btCollisionWorld::LocalRayResult>(callback, child, [&](auto& cb) {
      btCollisionWorld::rayTestSingleInternal(fromTrans, toTrans, &wrap, cb);
    });
  }

  void TestObject(const btCollisionObject* object) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (IsCell(object)) {
      const auto& compound = *static_cast<const btCompoundShape*>(shape);
      auto visit = [&](int i) {
        TestShape(object, *compound.getChildShape(i), pose * compound.getChildTransform(i), i);
      };
      CompoundLeaves<decltype(visit)> leaves(compound, visit);
      btDbvt::rayTest(compound.getDynamicAabbTree()->m_root, pose.invXform(fromTrans.getOrigin()),
                      pose.invXform(toTrans.getOrigin()), leaves);
    } else if (IsOwnStatic(object)) {
      TestShape(object, *shape, pose, -1);
    } else {
      btCollisionWorld::rayTestSingle(fromTrans, toTrans, const_cast<btCollisionObject*>(object), shape, pose, callback);
    }
  }
};

struct Sweep {
  const btSphereShape& sphere;
  btTransform fromTrans, toTrans;
  btCollisionWorld::ConvexResultCallback& callback;
  btScalar allowedPenetration;

  void TestShape(const btCollisionObject* object, const btCollisionShape& shape, const btTransform& pose, int child) {
    btScalar fraction = 0;
    btVector3 normal, point;
    switch (SweepPrimitive(sphere.getRadius(), shape, pose, fromTrans.getOrigin(), toTrans.getOrigin(), fraction,
                           normal, point)) {
      case PrimitiveHit::Miss:
        return;
      case PrimitiveHit::Hit: {
        if (!(fraction < callback.m_closestHitFraction)) return;
        btCollisionWorld::LocalShapeInfo info = ChildShapeInfo(child);
        btCollisionWorld::LocalConvexResult result(object, child >= 0 ? &info : nullptr, normal, point, fraction);
        callback.addSingleResult(result, true);
        return;
      }
      case PrimitiveHit::NotHandled:
        break;
    }
    btCollisionObjectWrapper wrap(nullptr, &shape, object, pose, -1, child);
    BulletShapeTest<btCollisionWorld::LocalConvexResult>(callback, child, [&](auto& cb) {
      btCollisionWorld::objectQuerySingleInternal(&sphere, fromTrans, toTrans, &wrap, cb, allowedPenetration);
    });
  }

  void TestObject(const btCollisionObject* object) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (IsCell(object)) {
      const auto& compound = *static_cast<const btCompoundShape*>(shape);
      btVector3 fromMin, fromMax, toMin, toMax;
      sphere.getAabb(pose.inverse() * fromTrans, fromMin, fromMax);
      sphere.getAabb(pose.inverse() * toTrans, toMin, toMax);
      fromMin.setMin(toMin);
      fromMax.setMax(toMax);
      auto visit = [&](int i) {
        TestShape(object, *compound.getChildShape(i), pose * compound.getChildTransform(i), i);
      };
      CompoundLeaves<decltype(visit)> leaves(compound, visit);
      const btDbvt& tree = *compound.getDynamicAabbTree();
      tree.collideTV(tree.m_root, btDbvtVolume::FromMM(fromMin, fromMax), leaves);
    } else if (IsOwnStatic(object)) {
      TestShape(object, *shape, pose, -1);
    } else {
      btCollisionWorld::objectQuerySingle(&sphere, fromTrans, toTrans, const_cast<btCollisionObject*>(object), shape,
                                          pose, callback, allowedPenetration);
    }
  }
};

}  // namespace

void RayTestWithPrimitives(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                           btCollisionWorld::RayResultCallback& callback) {
  Ray ray{btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), callback};
  auto test = [&ray](const btCollisionObject* object) { ray.TestObject(object); };
  BroadphaseCast<btCollisionWorld::RayResultCallback, decltype(test)> walk(from, to, callback, test);
  world.getBroadphase()->rayTest(from, to, walk);
}

void SphereSweepWithPrimitives(btCollisionWorld& world, const btSphereShape& sphere, const btVector3& from,
                               const btVector3& to, btCollisionWorld::ConvexResultCallback& callback,
                               btScalar allowedPenetration) {
  Sweep sweep{sphere, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
              callback, allowedPenetration};
  // The sphere's bounds about its centre widen the broad phase's ray, as in
  // btCollisionWorld::convexSweepTest (a sphere does not turn).
  btVector3 boundsMin, boundsMax;
  sphere.getAabb(btTransform::getIdentity(), boundsMin, boundsMax);
  auto test = [&sweep](const btCollisionObject* object) { sweep.TestObject(object); };
  BroadphaseCast<btCollisionWorld::ConvexResultCallback, decltype(test)> walk(from, to, callback, test);
  world.getBroadphase()->rayTest(from, to, walk, boundsMin, boundsMax);
}

}  // namespace vexo::detail
