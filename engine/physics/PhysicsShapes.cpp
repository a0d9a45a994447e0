// Bullet shapes of colliders, and the exact overlap tests of primitive pairs.
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

namespace vexo {

using namespace detail;

namespace {

// Colliders that are neither sphere nor box, mesh colliders among them, get a zero offset, so
// their shape sits on the transform's origin.
Vector3 LocalCenterOf(const Collider& c) {
  if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return s->center();
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) return b->center();
  return Vector3(0);
}

// Takes the sphere's centre into the box's frame and clamps it to the box, which gives the box's
// nearest point q. With half extents of 1, a centre at (3, 0, 0) and radius 2, q is (1, 0, 0) and
// 4 <= 4 counts as overlap, so touching is enough. A centre inside the box is its own nearest
// point, at distance 0.
bool SphereBoxOverlap(const btSphereShape& s, const btTransform& ts, const btBoxShape& b, const btTransform& tb) {
  btVector3 local = tb.invXform(ts.getOrigin());
  btVector3 h = b.getHalfExtentsWithMargin();
  btVector3 q(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
              std::clamp(local.z(), -h.z(), h.z()));
  return (local - q).length2() <= s.getRadius() * s.getRadius();
}

// Separating-axis test of two oriented boxes (the 15 axes).
bool BoxBoxOverlap(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb) {
  const btVector3 ha = a.getHalfExtentsWithMargin(), hb = b.getHalfExtentsWithMargin();
  const btMatrix3x3& ra = ta.getBasis();
  const btMatrix3x3& rb = tb.getBasis();
  // B's axes in A's frame, and the centre offset in A's frame.
  btMatrix3x3 r = ra.transposeTimes(rb);
  btVector3 t = ra.transpose() * (tb.getOrigin() - ta.getOrigin());
  btScalar absR[3][3];
  // Nearly parallel edges give a cross-product axis close to zero length, where both sides of the
  // test shrink to rounding noise. The padding keeps that noise from passing as a separating axis;
  // its price is that boxes a hair apart may count as overlapping.
  const btScalar eps = 1e-6f;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) absR[i][j] = std::fabs(r[i][j]) + eps;
  }
  // A's face normals: A reaches ha[i] along its own axis, and B's reach is its half extents
  // projected onto it. One axis with a gap is enough to return false.
  for (int i = 0; i < 3; ++i) {
    btScalar rb0 = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::fabs(t[i]) > ha[i] + rb0) return false;
  }
  // B's face normals, the same test with the roles swapped; the centre offset has to be projected
  // through the columns of r first.
  for (int j = 0; j < 3; ++j) {
    btScalar ra0 = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    btScalar proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(proj) > ra0 + hb[j]) return false;
  }
  // Cross products of A's axis i with B's axis j, which catch boxes that meet edge to edge. For i
  // = 0, j = 0 the axis in A's frame is (0, -r[2][0], r[1][0]), so the offset projects to t[2] *
  // r[1][0] - t[1] * r[2][0]. The axes aren't normalized, which is fine because both sides scale
  // alike.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      btScalar ra0 = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      btScalar rb0 = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      btScalar proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(proj) > ra0 + rb0) return false;
    }
  }
  return true;
}

// Bullet also reports points that are merely near, with a positive distance, so only a distance of
// zero or less sets the flag.
struct AnyContact : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) hit = true;
    return 0;
  }
};

}  // namespace

namespace detail {

// Mirrored transforms have negative scale components, while shape sizes must be positive.
Vector3 AbsScale(const Transform& t) {
  Vector3 s = t.lossyScale();
  return Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}

// World pose of a collider's shape, from its transform (the centre applied).
btTransform ColliderPoseFromTransform(const Collider& c) {
  const Transform& t = *c.transform();
  Vector3 center = LocalCenterOf(c);
  // The centre takes the signed scale, so mirroring moves it to the other side. Scale is not part
  // of the returned pose because BuildShape has already put it into the shape.
  Vector3 p = t.position() + t.rotation() * (t.lossyScale() * center);
  return btTransform(ToBt(t.rotation()), ToBt(p));
}

// The collider a hit belongs to: shapes carry their collider; triangles of a
// mesh and compound children are found through their parents.
Collider* ColliderOfWrapper(const btCollisionObjectWrapper* w) {
  // The nearest wrapper whose shape carries a user pointer wins, so a compound child is found
  // before its parent.
  for (const btCollisionObjectWrapper* p = w; p; p = p->m_parent) {
    if (p->getCollisionShape() && p->getCollisionShape()->getUserPointer()) {
      return static_cast<Collider*>(p->getCollisionShape()->getUserPointer());
    }
  }
  Proxy* proxy = ProxyOf(w->getCollisionObject());
  return proxy ? proxy->collider : nullptr;
}

// Called through Bullet's global contact-added hook, set in the Impl constructor. It replaces the
// friction and restitution Bullet combined with values from both colliders' materials.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                  int, int) {
  const Collider* c0 = ColliderOfWrapper(w0);
  const Collider* c1 = ColliderOfWrapper(w1);
  const PhysicMaterial& m0 = c0 ? c0->material() : PhysicMaterial::Default();
  const PhysicMaterial& m1 = c1 ? c1->material() : PhysicMaterial::Default();
  cp.m_combinedFriction =
      std::max(0.0f, PhysicMaterial::Combine(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine));
  // Restitution above 1 would add energy at each bounce, hence the upper limit; friction has just
  // a lower one.
  cp.m_combinedRestitution =
      std::clamp(PhysicMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine), 0.0f, 1.0f);
  return true;
}

// Sphere or box against a sphere or box; -1 when the pair is not one of those.
int AnalyticOverlap(const btCollisionShape* x, const btTransform& tx, const btCollisionShape* y, const btTransform& ty) {
  const int kx = x->getShapeType(), ky = y->getShapeType();
  if (kx == SPHERE_SHAPE_PROXYTYPE && ky == SPHERE_SHAPE_PROXYTYPE) {
    float r = static_cast<const btSphereShape*>(x)->getRadius() + static_cast<const btSphereShape*>(y)->getRadius();
    return (tx.getOrigin() - ty.getOrigin()).length2() <= r * r;
  }
  if (kx == SPHERE_SHAPE_PROXYTYPE && ky == BOX_SHAPE_PROXYTYPE) {
    return SphereBoxOverlap(*static_cast<const btSphereShape*>(x), tx, *static_cast<const btBoxShape*>(y), ty);
  }
  if (kx == BOX_SHAPE_PROXYTYPE && ky == SPHERE_SHAPE_PROXYTYPE) {
    return SphereBoxOverlap(*static_cast<const btSphereShape*>(y), ty, *static_cast<const btBoxShape*>(x), tx);
  }
  if (kx == BOX_SHAPE_PROXYTYPE && ky == BOX_SHAPE_PROXYTYPE) {
    return BoxBoxOverlap(*static_cast<const btBoxShape*>(x), tx, *static_cast<const btBoxShape*>(y), ty);
  }
  // Distinct from 0 (apart) and 1 (overlapping): ShapesOverlap takes it as the cue to ask Bullet.
  return -1;
}

}  // namespace detail

// Needs s.attached to be up to date, since a mesh on a non-kinematic body becomes a hull. The
// scale is built into the shape and kept in builtScale.
void PhysicsWorld::Impl::BuildShape(Collider& c) {
  ColliderState& s = *c.state_;
  Vector3 scale = AbsScale(*c.transform());
  s.builtScale = scale;
  s.meshData.reset();
  s.meshKeep.reset();
  s.hull = false;
  std::unique_ptr<btCollisionShape> shape;
  if (auto* sc = dynamic_cast<SphereCollider*>(&c)) {
    // A sphere can't stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2) gives
    // 1.5. The floor of 1e-4 keeps a zero scale from making an empty sphere.
    float m = std::max(scale.x, std::max(scale.y, scale.z));
    shape = std::make_unique<btSphereShape>(std::max(1e-4f, sc->radius() * m));
  } else if (auto* bc = dynamic_cast<BoxCollider*>(&c)) {
    // Bullet wants half extents: size (2, 1, 4) at scale (1, 2, 1) gives (1, 1, 2).
    Vector3 h = glm::max(Vector3(1e-4f), glm::abs(bc->size()) * scale * 0.5f);
    auto box = std::make_unique<btBoxShape>(ToBt(h));
    shape = std::move(box);
  } else if (auto* mc = dynamic_cast<MeshCollider*>(&c)) {
    const auto& mesh = mc->sharedMesh();
    const bool meshOk = mesh && mesh->vertices.size() >= 3 && mesh->triangles.size() >= 3;
    Rigidbody* rb = s.attached;
    // Bullet's triangle mesh shape is meant for objects the solver does not move, so a mesh on a
    // dynamic body is turned into a hull even when it isn't marked convex.
    const bool hull = mc->convex() || (rb && !rb->isKinematic());
    if (!meshOk) {
      // An empty shape rather than null, so code that reads s.shape needs no check.
      shape = std::make_unique<btEmptyShape>();
    } else if (hull) {
      auto h = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounds update, which is done once after the loop instead of for
      // each point.
      for (const Vector3& v : mesh->vertices) h->addPoint(ToBt(v * scale), false);
      h->recalcLocalAabb();
      h->setMargin(0.01f);
      shape = std::move(h);
      s.hull = true;
    } else {
      // The vertex array below points into the mesh's own buffers without copying them, so the
      // mesh must stay alive as long as the shape does.
      s.meshKeep = mesh;
      s.meshData = std::make_unique<btTriangleIndexVertexArray>(
          int(mesh->triangles.size() / 3), const_cast<int*>(mesh->triangles.data()), int(3 * sizeof(int)),
          int(mesh->vertices.size()), const_cast<btScalar*>(&mesh->vertices[0].x), int(sizeof(Vector3)));
      auto tri = std::make_unique<btBvhTriangleMeshShape>(s.meshData.get(), true);
      tri->setLocalScaling(ToBt(scale));
      shape = std::move(tri);
    }
  } else {
    shape = std::make_unique<btEmptyShape>();
  }
  // ColliderOfWrapper reads this back to turn a contact into its collider.
  shape->setUserPointer(&c);
  s.shape = std::move(shape);
}

bool PhysicsWorld::Impl::ShapesOverlap(const Part& x, const Part& y) {
  int quick = AnalyticOverlap(x.shape, x.pose, y.shape, y.pose);
  if (quick >= 0) return quick == 1;
  if (x.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE || y.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
  // The scratch objects only lend Bullet a shape and a pose; both are overwritten on each call
  // that gets this far.
  scratchA.setCollisionShape(const_cast<btCollisionShape*>(x.shape));
  scratchA.setWorldTransform(x.pose);
  scratchB.setCollisionShape(const_cast<btCollisionShape*>(y.shape));
  scratchB.setWorldTransform(y.pose);
  AnyContact cb;
  dynamics->contactPairTest(&scratchA, &scratchB, cb);
  return cb.hit;
}

}  // namespace vexo
