#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace vexo {

using namespace detail;

namespace {

btTransform ObjectPose(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

Vector3 AbsScale(const Transform& t) {
  Vector3 s = t.lossyScale();
  return Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}

Vector3 LocalCenterOf(const Collider& c) {
  if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return s->center();
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) return b->center();
  return Vector3(0);
}

// World pose of a collider's shape, from its transform (the centre applied).
btTransform ColliderPoseFromTransform(const Collider& c) {
  const Transform& t = *c.transform();
  Vector3 center = LocalCenterOf(c);
  Vector3 p = t.position() + t.rotation() * (t.lossyScale() * center);
  return btTransform(ToBt(t.rotation()), ToBt(p));
}

// The collider a hit belongs to: shapes carry their collider; triangles of a
// mesh and compound children are found through their parents.
Collider* ColliderOfWrapper(const btCollisionObjectWrapper* w) {
  for (const btCollisionObjectWrapper* p = w; p; p = p->m_parent) {
    if (p->getCollisionShape() && p->getCollisionShape()->getUserPointer()) {
      return static_cast<Collider*>(p->getCollisionShape()->getUserPointer());
    }
  }
  Proxy* proxy = ProxyOf(w->getCollisionObject());
  return proxy ? proxy->collider : nullptr;
}

bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                  int, int) {
  const Collider* c0 = ColliderOfWrapper(w0);
  const Collider* c1 = ColliderOfWrapper(w1);
  const PhysicMaterial& m0 = c0 ? c0->material() : PhysicMaterial::Default();
  const PhysicMaterial& m1 = c1 ? c1->material() : PhysicMaterial::Default();
  cp.m_combinedFriction =
      std::max(0.0f, PhysicMaterial::Combine(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine));
  cp.m_combinedRestitution =
      std::clamp(PhysicMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine), 0.0f, 1.0f);
  return true;
}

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
  const btScalar eps = 1e-6f;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) absR[i][j] = std::fabs(r[i][j]) + eps;
  }
  for (int i = 0; i < 3; ++i) {
    btScalar rb0 = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::fabs(t[i]) > ha[i] + rb0) return false;
  }
  for (int j = 0; j < 3; ++j) {
    btScalar ra0 = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    btScalar proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(proj) > ra0 + hb[j]) return false;
  }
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
  return -1;
}

struct AnyContact : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) hit = true;
    return 0;
  }
};

struct PairKey {
  std::uint64_t lo = 0, hi = 0;
  bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  bool operator==(const PairKey& o) const { return lo == o.lo && hi == o.hi; }
};

// Layers are read where they are used, so changing an object's layer needs no notice.
int LayerOfProxy(const Proxy* p) {
  return p->kind == ProxyKind::Body ? p->body->gameObject()->layer() : p->collider->gameObject()->layer();
}

PairKey KeyOf(const Collider* a, const Collider* b) {
  std::uint64_t ia = a->GetInstanceID(), ib = b->GetInstanceID();
  return ia < ib ? PairKey{ia, ib} : PairKey{ib, ia};
}

}  // namespace

// ---------------------------------------------------------------------------

struct PhysicsWorld::Impl final : TransformListener {
  struct Dispatcher : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* config, Impl* o) : btCollisionDispatcher(config), owner(o) {}
    Impl* owner;
  };

  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      const Proxy* pa = ProxyOf(static_cast<btCollisionObject*>(a->m_clientObject));
      const Proxy* pb = ProxyOf(static_cast<btCollisionObject*>(b->m_clientObject));
      if (!pa || !pb) return false;
      // Pairs need a body; without a dynamic one only triggers care.
      if (!pa->body && !pb->body) return false;
      if (pa->body == pb->body) return false;  // a body's own trigger
      const bool trigger = pa->kind == ProxyKind::Trigger || pb->kind == ProxyKind::Trigger;
      if (!trigger && !pa->dynamic && !pb->dynamic) return false;
      return Layers::Collide(LayerOfProxy(pa), LayerOfProxy(pb));
    }
  };

  struct TriggerPair {
    PairKey key;
    Collider* a;  // lower instance id
    Collider* b;
  };

  struct ContactPair {
    PairKey key;
    Collider* a;
    Collider* b;
    Vector3 impulseOnA{0};
    Vector3 relativeVelocityA{0};  // a's body minus b's
    std::vector<ContactPoint> pointsForA;
  };

  enum class EventType : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
  struct PendingEvent {
    EventType type;
    Ref<Collider> a, b;
    int contact = -1;  // index into nextContacts (enter/stay)
  };

  explicit Impl(PhysicsWorld& o) : owner(o) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get(), this);
    sphereBox = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    boxSphere = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    boxSphere->m_swapped = true;
    dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, sphereBox.get());
    dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, boxSphere.get());
    dispatcher->setNearCallback(&NearCallback);
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // Statics sleep and are re-placed here only when their transform moves.
    dynamics->setForceUpdateAllAabbs(false);
    dynamics->setGravity(ToBt(Defaults().gravity));
    owner.queriesHitTriggers = Defaults().queriesHitTriggers;
    gContactAddedCallback = &ContactAdded;
  }

  ~Impl() {
    // Components normally remove themselves first; whatever is left goes here.
    for (int i = dynamics->getNumCollisionObjects() - 1; i >= 0; --i) {
      dynamics->removeCollisionObject(dynamics->getCollisionObjectArray()[i]);
    }
  }

  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Proxy* p0 = ProxyOf(o0);
    const Proxy* p1 = ProxyOf(o1);
    if (p0->kind == ProxyKind::Trigger || p1->kind == ProxyKind::Trigger) {
      // Triggers stay out of the narrow phase and the solver; the step's end tests their real shapes.
      static_cast<Dispatcher&>(d).owner->candidates.push_back({o0, o1});
      return;
    }
    if (!Layers::Collide(LayerOfProxy(p0), LayerOfProxy(p1))) {
      // A layer changed since the pair was made: drop its old contacts so the solver forgets them.
      if (pair.m_algorithm) {
        btManifoldArray manifolds;
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
      }
      return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
  }

  // ---- shapes

  void BuildShape(Collider& c) {
    ColliderState& s = *c.state_;
    Vector3 scale = AbsScale(*c.transform());
    s.builtScale = scale;
    s.meshData.reset();
    s.meshKeep.reset();
    s.hull = false;
    std::unique_ptr<btCollisionShape> shape;
    if (auto* sc = dynamic_cast<SphereCollider*>(&c)) {
      float m = std::max(scale.x, std::max(scale.y, scale.z));
      shape = std::make_unique<btSphereShape>(std::max(1e-4f, sc->radius() * m));
    } else if (auto* bc = dynamic_cast<BoxCollider*>(&c)) {
      Vector3 h = glm::max(Vector3(1e-4f), glm::abs(bc->size()) * scale * 0.5f);
      auto box = std::make_unique<btBoxShape>(ToBt(h));
      shape = std::move(box);
    } else if (auto* mc = dynamic_cast<MeshCollider*>(&c)) {
      const auto& mesh = mc->sharedMesh();
      const bool meshOk = mesh && mesh->vertices.size() >= 3 && mesh->triangles.size() >= 3;
      Rigidbody* rb = s.attached;
      const bool hull = mc->convex() || (rb && !rb->isKinematic());
      if (!meshOk) {
        shape = std::make_unique<btEmptyShape>();
      } else if (hull) {
        auto h = std::make_unique<btConvexHullShape>();
        for (const Vector3& v : mesh->vertices) h->addPoint(ToBt(v * scale), false);
        h->recalcLocalAabb();
        h->setMargin(0.01f);
        shape = std::move(h);
        s.hull = true;
      } else {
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
    shape->setUserPointer(&c);
    s.shape = std::move(shape);
  }

  // ---- static colliders and triggers with their own object

  void AddOwnObject(Collider& c) {
    ColliderState& s = *c.state_;
    s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    s.proxy.collider = &c;
    s.proxy.body = s.attached;
    s.proxy.kind = c.isTrigger() ? ProxyKind::Trigger : ProxyKind::Static;
    s.proxy.dynamic = false;
    o.setUserPointer(&s.proxy);
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    if (s.attached) {
      o.setWorldTransform(s.attached->state_->body->getWorldTransform() * s.attached->state_->offset.inverse() * s.local);
    } else {
      o.setWorldTransform(ColliderPoseFromTransform(c));
    }
    dynamics->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Asleep, so the step does not refresh its bounds; moves are brought in by hand.
    o.setActivationState(ISLAND_SLEEPING);
    s.proxy.movedStep = owner.stepCount_;
    if (!s.attached) {
      s.seenVersion = c.transform()->version();
      s.staticIndex = int(statics.size());
      statics.push_back(&c);
      c.transform()->SetListener(this);
    }
  }

  void TransformChanged(Transform& t) override { moved.push_back(&t); }

  // Stops listening to a transform once no static collider of its object remains.
  void ReleaseTransform(Collider& leaving) {
    Transform* t = leaving.transform();
    if (t->listener() != this) return;
    for (Collider* other : leaving.gameObject()->GetComponents<Collider>()) {
      if (other != &leaving && other->state_ && other->state_->inWorld && other->state_->staticIndex >= 0) return;
    }
    t->SetListener(nullptr);
    std::erase(moved, t);
  }

  void RemoveOwnObject(Collider& c) {
    ColliderState& s = *c.state_;
    if (s.object) {
      dynamics->removeCollisionObject(s.object.get());
      s.object.reset();
    }
    if (s.staticIndex >= 0) {
      ReleaseTransform(c);
      int i = s.staticIndex;
      statics[size_t(i)] = statics.back();
      statics[size_t(i)]->state_->staticIndex = i;
      statics.pop_back();
      s.staticIndex = -1;
    }
  }

  // Re-places a static collider whose transform moved, and wakes what it may touch.
  void MoveStatic(Collider& c) {
    ColliderState& s = *c.state_;
    Vector3 scale = AbsScale(*c.transform());
    if (glm::any(glm::notEqual(scale, s.builtScale))) {
      dynamics->removeCollisionObject(s.object.get());
      BuildShape(c);
      s.object->setCollisionShape(s.shape.get());
      s.object->setWorldTransform(ColliderPoseFromTransform(c));
      dynamics->addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      s.object->setActivationState(ISLAND_SLEEPING);
    } else {
      s.object->setWorldTransform(ColliderPoseFromTransform(c));
      dynamics->updateSingleAabb(s.object.get());
    }
    s.proxy.movedStep = owner.stepCount_;
    WakeBodiesNear(*s.object);
  }

  void WakeBodiesNear(const btCollisionObject& o) {
    struct Waker : btBroadphaseAabbCallback {
      bool process(const btBroadphaseProxy* p) override {
        auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
        const Proxy* pr = ProxyOf(obj);
        if (pr && pr->kind == ProxyKind::Body && pr->dynamic) obj->activate(true);
        return true;
      }
    } waker;
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    broadphase->aabbTest(mn, mx, waker);
  }

  // ---- bodies

  static Rigidbody* NearestBody(const Collider& c) {
    for (Transform* t = c.transform(); t; t = t->parent()) {
      if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
    }
    return nullptr;
  }

  static bool InSimulation(const Rigidbody* rb) { return rb && rb->state_ && rb->state_->body; }

  void ComputeLocal(Collider& c, Rigidbody& rb) {
    btTransform bodyPose = ObjectPose(*rb.transform());
    c.state_->local = bodyPose.inverse() * ColliderPoseFromTransform(c);
  }

  void Attach(Collider& c, Rigidbody& rb) {
    ColliderState& s = *c.state_;
    s.attached = &rb;
    ComputeLocal(c, rb);
    auto& list = c.isTrigger() ? rb.state_->triggers : rb.state_->solids;
    // Component creation order keeps compound children repeatable.
    auto pos = std::lower_bound(list.begin(), list.end(), &c, [](const Collider* x, const Collider* y) {
      return x->GetInstanceID() < y->GetInstanceID();
    });
    list.insert(pos, &c);
  }

  void Detach(Collider& c) {
    ColliderState& s = *c.state_;
    if (!s.attached) return;
    BodyState& b = *s.attached->state_;
    std::erase(b.solids, &c);
    std::erase(b.triggers, &c);
    s.attached = nullptr;
  }

  static float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    // Bullet scales velocity by (1 - d)^dt per step; match v / (1 + drag·dt).
    float perStep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
  }

  void ApplySettings(Rigidbody& rb) {
    BodyState& b = *rb.state_;
    btRigidBody& body = *b.body;
    const bool kinematic = rb.isKinematic_;
    b.proxy.dynamic = !kinematic;
    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    if (kinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      body.setMassProps(0, btVector3(0, 0, 0));
      if (body.getMotionState() != &b.motion) {
        b.motion.pose = body.getWorldTransform();
        body.setMotionState(&b.motion);
      }
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
      btVector3 inertia(0, 0, 0);
      float mass = std::max(1e-7f, rb.mass_);
      if (body.getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE &&
          !(b.compound && b.compound->getNumChildShapes() == 0)) {
        body.getCollisionShape()->calculateLocalInertia(mass, inertia);
      } else {
        inertia = btVector3(mass, mass, mass) * 0.4f;
      }
      body.setMassProps(mass, inertia);
      body.setMotionState(nullptr);
      if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity_ && !kinematic ? dynamics->getGravity() : btVector3(0, 0, 0));
    float dt = owner.world_.time().fixedDeltaTime;
    body.setDamping(DampingFor(rb.drag_, dt), DampingFor(rb.angularDrag_, dt));
    auto c = rb.constraints_;
    using RC = RigidbodyConstraints;
    body.setLinearFactor(btVector3(HasFlag(c, RC::FreezePositionX) ? 0.f : 1.f, HasFlag(c, RC::FreezePositionY) ? 0.f : 1.f,
                                   HasFlag(c, RC::FreezePositionZ) ? 0.f : 1.f));
    body.setAngularFactor(btVector3(HasFlag(c, RC::FreezeRotationX) ? 0.f : 1.f,
                                    HasFlag(c, RC::FreezeRotationY) ? 0.f : 1.f,
                                    HasFlag(c, RC::FreezeRotationZ) ? 0.f : 1.f));
    if (rb.collisionMode_ != CollisionDetectionMode::Discrete) {
      btVector3 mn, mx;
      body.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 ext = mx - mn;
      float smallest = std::max(1e-3f, std::min(ext.x(), std::min(ext.y(), ext.z())));
      body.setCcdMotionThreshold(smallest * 0.5f);
      body.setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
      body.setCcdMotionThreshold(0);
      body.setCcdSweptSphereRadius(0);
    }
    if (!kinematic) body.activate(true);
  }

  // (Re)makes the Bullet body from the attached colliders; keeps pose and velocity.
  void BuildBody(Rigidbody& rb) {
    BodyState& b = *rb.state_;
    btTransform objectPose = ObjectPose(*rb.transform());
    btVector3 lin = ToBt(rb.velocity_), ang = ToBt(rb.angularVelocity_);
    bool wasActive = true;
    if (b.body) {
      // A transform written since the last sync is a teleport still to come.
      if (rb.transform()->version() == b.seenVersion) objectPose = b.body->getWorldTransform() * b.offset.inverse();
      lin = b.body->getLinearVelocity();
      ang = b.body->getAngularVelocity();
      wasActive = b.body->isActive();
      dynamics->removeRigidBody(b.body.get());
    }
    for (Collider* c : b.solids) {
      if (c->state_->hull != (dynamic_cast<MeshCollider*>(c) && (static_cast<MeshCollider*>(c)->convex() || !rb.isKinematic_))) {
        BuildShape(*c);
      }
    }
    btCollisionShape* shape = nullptr;
    b.compound.reset();
    if (b.solids.size() == 1) {
      shape = b.solids[0]->state_->shape.get();
      b.offset = b.solids[0]->state_->local;
    } else {
      b.compound = std::make_unique<btCompoundShape>(false, int(b.solids.size()));
      for (Collider* c : b.solids) b.compound->addChildShape(c->state_->local, c->state_->shape.get());
      shape = b.compound.get();
      b.offset = btTransform::getIdentity();
    }
    btTransform pose = objectPose * b.offset;
    if (!b.body) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape);
      b.body = std::make_unique<btRigidBody>(info);
      b.proxy.kind = ProxyKind::Body;
      b.proxy.body = &rb;
      b.body->setUserPointer(&b.proxy);
    } else {
      b.body->setCollisionShape(shape);
    }
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.motion.pose = pose;
    b.prevPose = b.currPose = objectPose;
    ApplySettings(rb);
    if (!rb.isKinematic_) {
      b.body->setLinearVelocity(lin);
      b.body->setAngularVelocity(ang);
      b.body->setInterpolationLinearVelocity(lin);
      b.body->setInterpolationAngularVelocity(ang);
      if (!wasActive) b.body->setActivationState(ISLAND_SLEEPING);
    }
    dynamics->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!rb.isKinematic_ && !wasActive) b.body->setActivationState(ISLAND_SLEEPING);
    b.seenVersion = rb.transform()->version();
    PlaceAttachedTriggers(rb);
  }

  void PlaceAttachedTriggers(Rigidbody& rb) {
    BodyState& b = *rb.state_;
    if (b.triggers.empty()) return;
    btTransform objectPose = b.body->getWorldTransform() * b.offset.inverse();
    for (Collider* t : b.triggers) {
      ColliderState& s = *t->state_;
      if (!s.object) continue;
      s.object->setWorldTransform(objectPose * s.local);
    }
  }

  // ---- pre-step

  // A transform moved by someone other than the physics: a dynamic body
  // teleports, a kinematic one sweeps there in the next step.
  void SyncBodyFromTransform(Rigidbody& rb) {
    BodyState& b = *rb.state_;
    const Transform& t = *rb.transform();
    if (t.version() == b.seenVersion) return;
    b.seenVersion = t.version();
    btTransform objectPose = ObjectPose(t);
    btTransform pose = objectPose * b.offset;
    if (rb.isKinematic_) {
      b.motion.pose = pose;
      b.pendingMove = false;
    } else {
      b.body->setWorldTransform(pose);
      b.body->setInterpolationWorldTransform(pose);
      b.body->activate(true);
      b.prevPose = b.currPose = objectPose;
    }
  }

  void PreStep(float dt) {
    const std::int64_t step = owner.stepCount_;
    // Only static colliders whose transform reported a move are looked at.
    movedNow.swap(moved);
    moved.clear();
    for (Transform* t : movedNow) {
      for (Collider* c : t->gameObject()->GetComponents<Collider>()) {
        if (!c->state_ || !c->state_->inWorld || c->state_->staticIndex < 0) continue;
        ColliderState& s = *c->state_;
        if (t->version() == s.seenVersion) continue;
        s.seenVersion = t->version();
        Rigidbody* rb = NearestBody(*c);
        if (InSimulation(rb)) {
          // Parented under a body since: it becomes part of it.
          RemoveOwnObject(*c);
          Attach(*c, *rb);
          if (c->isTrigger()) {
            AddOwnObject(*c);
          } else {
            BuildBody(*rb);
          }
          continue;
        }
        MoveStatic(*c);
      }
    }
    movedNow.clear();
    for (Rigidbody* rb : bodies) {
      BodyState& b = *rb->state_;
      SyncBodyFromTransform(*rb);
      b.stepStartVelocity = b.body->getLinearVelocity();
      if (b.triggers.empty()) continue;
      // Attached triggers sit where the body will be, so the step's broad phase pairs them.
      btTransform from = b.body->getWorldTransform() * b.offset.inverse();
      btTransform to = rb->isKinematic_ ? b.motion.pose * b.offset.inverse() : from;
      btVector3 sweep = rb->isKinematic_ ? btVector3(0, 0, 0) : b.body->getLinearVelocity() * dt;
      for (Collider* t : b.triggers) {
        ColliderState& s = *t->state_;
        btVector3 mn0, mx0, mn1, mx1;
        s.shape->getAabb(from * s.local, mn0, mx0);
        s.shape->getAabb(to * s.local, mn1, mx1);
        mn0.setMin(mn1);
        mx0.setMax(mx1);
        mn0.setMin(mn1 + sweep);
        mx0.setMax(mx1 + sweep);
        s.object->setWorldTransform(to * s.local);
        broadphase->setAabb(s.object->getBroadphaseHandle(), mn0, mx0, dispatcher.get());
        s.proxy.movedStep = step;
      }
    }
  }

  // ---- post-step

  void PostStep() {
    for (Rigidbody* rb : bodies) {
      BodyState& b = *rb->state_;
      btRigidBody& body = *b.body;
      if (rb->isKinematic_) {
        if (b.pendingMove) {
          b.pendingMove = false;
          WriteTransform(*rb, b.motion.pose * b.offset.inverse());
        }
      } else if (body.isActive()) {
        btTransform objectPose = body.getWorldTransform() * b.offset.inverse();
        b.prevPose = b.currPose;
        b.currPose = objectPose;
        if (rb->interpolation_ == RigidbodyInterpolation::None) WriteTransform(*rb, objectPose);
      } else {
        b.prevPose = b.currPose;
      }
      PlaceAttachedTriggers(*rb);
    }
  }

  void WriteTransform(Rigidbody& rb, const btTransform& objectPose) {
    Transform& t = *rb.transform();
    t.SetPositionAndRotation(FromBt(objectPose.getOrigin()), FromBt(objectPose.getRotation()));
    rb.state_->seenVersion = t.version();
  }

  // ---- triggers

  struct Part {
    Collider* collider;
    const btCollisionShape* shape;
    btTransform pose;
  };

  void PartsOf(btCollisionObject* o, std::vector<Part>& out) {
    out.clear();
    Proxy* p = ProxyOf(o);
    if (p->kind != ProxyKind::Body) {
      out.push_back({p->collider, o->getCollisionShape(), o->getWorldTransform()});
      return;
    }
    BodyState& b = *p->body->state_;
    const btTransform& bt = b.body->getWorldTransform();
    if (b.solids.size() == 1) {
      out.push_back({b.solids[0], b.solids[0]->state_->shape.get(), bt});
    } else {
      for (Collider* c : b.solids) out.push_back({c, c->state_->shape.get(), bt * c->state_->local});
    }
  }

  bool ShapesOverlap(const Part& x, const Part& y) {
    int quick = AnalyticOverlap(x.shape, x.pose, y.shape, y.pose);
    if (quick >= 0) return quick == 1;
    if (x.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE || y.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
    scratchA.setCollisionShape(const_cast<btCollisionShape*>(x.shape));
    scratchA.setWorldTransform(x.pose);
    scratchB.setCollisionShape(const_cast<btCollisionShape*>(y.shape));
    scratchB.setWorldTransform(y.pose);
    AnyContact cb;
    dynamics->contactPairTest(&scratchA, &scratchB, cb);
    return cb.hit;
  }

  bool Moved(const btCollisionObject* o) const {
    const Proxy* p = ProxyOf(o);
    if (p->kind == ProxyKind::Body) return o->isActive();
    if (p->movedStep == owner.stepCount_) return true;
    return p->body && p->body->state_->body->isActive();
  }

  bool WasOverlapping(const PairKey& k) const {
    auto it = std::lower_bound(overlaps.begin(), overlaps.end(), k, [](const TriggerPair& p, const PairKey& key) { return p.key < key; });
    return it != overlaps.end() && it->key == k;
  }

  void FindTriggerOverlaps() {
    nextOverlaps.clear();
    for (auto& [o0, o1] : candidates) {
      const bool changed = Moved(o0) || Moved(o1);
      PartsOf(o0, partsA);
      PartsOf(o1, partsB);
      for (const Part& x : partsA) {
        for (const Part& y : partsB) {
          if (!x.collider->isTrigger() && !y.collider->isTrigger()) continue;
          if (!Layers::Collide(x.collider->gameObject()->layer(), y.collider->gameObject()->layer())) continue;
          PairKey key = KeyOf(x.collider, y.collider);
          bool overlap = changed ? ShapesOverlap(x, y) : WasOverlapping(key);
          if (!overlap) continue;
          Collider* a = x.collider->GetInstanceID() < y.collider->GetInstanceID() ? x.collider : y.collider;
          Collider* b = a == x.collider ? y.collider : x.collider;
          nextOverlaps.push_back({key, a, b});
        }
      }
    }
    candidates.clear();
    std::sort(nextOverlaps.begin(), nextOverlaps.end(), [](const TriggerPair& p, const TriggerPair& q) { return p.key < q.key; });
    nextOverlaps.erase(std::unique(nextOverlaps.begin(), nextOverlaps.end(),
                                   [](const TriggerPair& p, const TriggerPair& q) { return p.key == q.key; }),
                       nextOverlaps.end());
    // Merge the two sorted sets into enter, stay and exit reports.
    size_t i = 0, j = 0;
    while (i < overlaps.size() || j < nextOverlaps.size()) {
      if (j == nextOverlaps.size() || (i < overlaps.size() && overlaps[i].key < nextOverlaps[j].key)) {
        events.push_back({EventType::TriggerExit, overlaps[i].a, overlaps[i].b, -1});
        ++i;
      } else if (i == overlaps.size() || nextOverlaps[j].key < overlaps[i].key) {
        events.push_back({EventType::TriggerEnter, nextOverlaps[j].a, nextOverlaps[j].b, -1});
        ++j;
      } else {
        events.push_back({EventType::TriggerStay, nextOverlaps[j].a, nextOverlaps[j].b, -1});
        ++i;
        ++j;
      }
    }
    overlaps.swap(nextOverlaps);
  }

  // ---- contacts

  Collider* ColliderOfPoint(btCollisionObject* o, int index) {
    Proxy* p = ProxyOf(o);
    if (p->kind != ProxyKind::Body) return p->collider;
    BodyState& b = *p->body->state_;
    if (b.solids.size() == 1) return b.solids[0];
    if (index >= 0 && size_t(index) < b.solids.size()) return b.solids[size_t(index)];
    return b.solids.empty() ? nullptr : b.solids[0];
  }

  static Vector3 VelocityAtStart(btCollisionObject* o) {
    Proxy* p = ProxyOf(o);
    if (p->kind != ProxyKind::Body) return Vector3(0);
    BodyState& b = *p->body->state_;
    if (p->body->isKinematic_) return FromBt(b.body->getLinearVelocity());
    return FromBt(b.stepStartVelocity);
  }

  // `from`: where this manifold's pairs start (a pair of single shapes has one manifold).
  ContactPair& ContactFor(Collider* c0, Collider* c1, size_t from) {
    PairKey key = KeyOf(c0, c1);
    for (size_t k = from; k < nextContactCount; ++k) {
      if (nextContacts[k].key == key) return nextContacts[k];
    }
    if (nextContactCount == nextContacts.size()) nextContacts.emplace_back();
    ContactPair& cp = nextContacts[nextContactCount++];
    cp.key = key;
    cp.a = c0->GetInstanceID() < c1->GetInstanceID() ? c0 : c1;
    cp.b = cp.a == c0 ? c1 : c0;
    cp.impulseOnA = Vector3(0);
    cp.pointsForA.clear();
    return cp;
  }

  void FindContacts() {
    nextContactCount = 0;
    const int n = dispatcher->getNumManifolds();
    for (int m = 0; m < n; ++m) {
      btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(m);
      const int points = man->getNumContacts();
      if (points == 0) continue;
      auto* o0 = const_cast<btCollisionObject*>(man->getBody0());
      auto* o1 = const_cast<btCollisionObject*>(man->getBody1());
      const Proxy* p0 = ProxyOf(o0);
      const Proxy* p1 = ProxyOf(o1);
      if (!p0 || !p1 || (!p0->dynamic && !p1->dynamic)) continue;
      Vector3 v0 = VelocityAtStart(o0), v1 = VelocityAtStart(o1);
      const bool compound = o0->getCollisionShape()->isCompound() || o1->getCollisionShape()->isCompound();
      const size_t from = compound ? 0 : nextContactCount;
      for (int k = 0; k < points; ++k) {
        const btManifoldPoint& pt = man->getContactPoint(k);
        Collider* c0 = ColliderOfPoint(o0, pt.m_index0);
        Collider* c1 = ColliderOfPoint(o1, pt.m_index1);
        if (!c0 || !c1) continue;
        ContactPair& cp = ContactFor(c0, c1, from);
        const bool aIs0 = cp.a == c0;
        // normalWorldOnB points from body 1 towards body 0.
        Vector3 n01 = FromBt(pt.m_normalWorldOnB);
        Vector3 normalA = aIs0 ? n01 : -n01;
        cp.relativeVelocityA = aIs0 ? v0 - v1 : v1 - v0;
        cp.impulseOnA += normalA * pt.getAppliedImpulse();
        Vector3 mid = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
        cp.pointsForA.push_back({mid, normalA, pt.getDistance(), cp.a, cp.b});
      }
    }
    std::sort(nextContacts.begin(), nextContacts.begin() + long(nextContactCount),
              [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
    size_t i = 0, j = 0;
    while (i < contactKeys.size() || j < nextContactCount) {
      if (j == nextContactCount || (i < contactKeys.size() && contactKeys[i].key < nextContacts[j].key)) {
        events.push_back({EventType::CollisionExit, contactKeys[i].a, contactKeys[i].b, -1});
        ++i;
      } else if (i == contactKeys.size() || nextContacts[j].key < contactKeys[i].key) {
        events.push_back({EventType::CollisionEnter, nextContacts[j].a, nextContacts[j].b, int(j)});
        ++j;
      } else {
        events.push_back({EventType::CollisionStay, nextContacts[j].a, nextContacts[j].b, int(j)});
        ++i;
        ++j;
      }
    }
    contactKeys.clear();
    for (size_t k = 0; k < nextContactCount; ++k) contactKeys.push_back({nextContacts[k].key, nextContacts[k].a, nextContacts[k].b});
  }

  // ---- delivery

  // Engine components that never handle physics messages.
  static bool Silent(const Component& c) {
    const TypeInfo* t = c.typeInfo();
    return t == &TypeOf<Transform>() || t == &TypeOf<BoxCollider>() || t == &TypeOf<SphereCollider>() ||
           t == &TypeOf<MeshCollider>() || t == &TypeOf<Rigidbody>();
  }

  void CollectReceivers(GameObject* go) {
    if (!go || !go->IsAlive()) return;
    for (auto& c : go->components()) {
      if (!Silent(*c)) receivers.emplace_back(c.get());
    }
  }

  // Gathers the components that hear about `self`: its object's, and its
  // body's object's when that is another one.
  bool GatherSide(Collider& self) {
    receivers.clear();
    GameObject* go = self.gameObject();
    Rigidbody* rb = self.attachedRigidbody();
    GameObject* bodyObject = rb ? rb->gameObject() : nullptr;
    CollectReceivers(go);
    if (bodyObject && bodyObject != go) CollectReceivers(bodyObject);
    return !receivers.empty();
  }

  template <typename Fn>
  void SendToReceivers(Fn&& fn) {
    for (auto& ref : receivers) {
      Component* c = ref.get();
      if (!c) continue;
      try {
        fn(*c);
      } catch (const std::exception& e) {
        Log::Error("physics callback of " + (c->typeInfo() ? c->typeInfo()->name : std::string("?")) + " on '" +
                   c->gameObject()->name() + "' failed: " + e.what());
      }
    }
  }

  void FillCollision(Collision& out, const ContactPair* cp, Collider& self, Collider& other, bool selfIsA) {
    out.collider = &other;
    out.rigidbody = other.attachedRigidbody();
    out.gameObject = other.gameObject();
    out.transform = other.transform();
    out.contacts.clear();
    out.relativeVelocity = Vector3(0);
    out.impulse = Vector3(0);
    if (!cp) return;
    out.relativeVelocity = selfIsA ? cp->relativeVelocityA : -cp->relativeVelocityA;
    out.impulse = selfIsA ? cp->impulseOnA : -cp->impulseOnA;
    for (const ContactPoint& p : cp->pointsForA) {
      if (selfIsA) {
        out.contacts.push_back(p);
      } else {
        out.contacts.push_back({p.point, -p.normal, p.separation, &self, &other});
      }
    }
  }

  void Deliver() {
    if (events.empty()) return;
    auto batch = std::move(events);
    events.clear();
    for (PendingEvent& e : batch) {
      const bool exit = e.type == EventType::TriggerExit || e.type == EventType::CollisionExit;
      // Handlers may remove or destroy either side: re-check before every call.
      auto valid = [&] {
        return e.a && e.b && (exit || (e.a->isInSimulation() && e.b->isInSimulation()));
      };
      if (!valid()) continue;
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      const ContactPair* cp = nullptr;
      if (e.type == EventType::CollisionEnter || e.type == EventType::CollisionStay) cp = &nextContacts[size_t(e.contact)];
      for (int side = 0; side < 2; ++side) {
        if (!valid()) break;
        Collider& self = side == 0 ? *a : *b;
        Collider& other = side == 0 ? *b : *a;
        if (!GatherSide(self)) continue;
        if (e.type >= EventType::CollisionEnter) FillCollision(scratchCollision, cp, self, other, side == 0);
        SendToReceivers([&](Component& c) {
          if (!valid()) return;
          switch (e.type) {
            case EventType::TriggerEnter: c.OnTriggerEnter(other); break;
            case EventType::TriggerStay: c.OnTriggerStay(other); break;
            case EventType::TriggerExit: c.OnTriggerExit(other); break;
            case EventType::CollisionEnter: c.OnCollisionEnter(scratchCollision); break;
            case EventType::CollisionStay: c.OnCollisionStay(scratchCollision); break;
            case EventType::CollisionExit: c.OnCollisionExit(scratchCollision); break;
          }
        });
      }
    }
  }

  // ---- removal

  bool ErasePairsOf(const Collider& c) {
    const size_t before = overlaps.size();
    std::erase_if(overlaps, [&](const TriggerPair& p) { return p.a == &c || p.b == &c; });
    std::erase_if(contactKeys, [&](const ContactKey& p) { return p.a == &c || p.b == &c; });
    return overlaps.size() != before;
  }

  PhysicsWorld& owner;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<btSphereBoxCollisionAlgorithm::CreateFunc> sphereBox, boxSphere;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  Filter filter;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;

  std::vector<Collider*> statics;   // static colliders and static triggers
  std::vector<Transform*> moved, movedNow;  // transforms of statics that moved since the last step
  std::vector<Rigidbody*> bodies;   // bodies in the simulation, in order of entry
  std::vector<std::pair<btCollisionObject*, btCollisionObject*>> candidates;
  std::vector<TriggerPair> overlaps, nextOverlaps;
  struct ContactKey {
    PairKey key;
    Collider* a;
    Collider* b;
  };
  std::vector<ContactKey> contactKeys;
  std::vector<ContactPair> nextContacts;
  size_t nextContactCount = 0;
  std::vector<PendingEvent> events;
  std::vector<Ref<Component>> receivers;
  std::vector<Part> partsA, partsB;
  btCollisionObject scratchA, scratchB;
  Collision scratchCollision;
  bool shuttingDown = false;
};

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  // Components still registered (a world torn down without callbacks) forget us.
  for (Collider* c : impl_->statics) {
    c->state_->inWorld = false;
    if (c->transform()->listener() == impl_.get()) c->transform()->SetListener(nullptr);
  }
  for (Rigidbody* rb : impl_->bodies) {
    for (Collider* c : rb->state_->solids) c->state_->inWorld = false;
    for (Collider* c : rb->state_->triggers) c->state_->inWorld = false;
  }
}

void PhysicsWorld::Shutdown() {
  impl_->shuttingDown = true;
  impl_->events.clear();
  onColliderRemoved.Clear();
}

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->dynamics->getGravity()); }

void PhysicsWorld::SetGravity(const Vector3& g) {
  impl_->dynamics->setGravity(ToBt(g));
  for (Rigidbody* rb : impl_->bodies) {
    if (rb->useGravity_ && !rb->isKinematic_) {
      rb->state_->body->setGravity(ToBt(g));
      rb->state_->body->activate(true);
    }
  }
}

void PhysicsWorld::PhysicsStep(float dt) {
  Impl& m = *impl_;
  m.PreStep(dt);
  m.candidates.clear();
  m.dynamics->stepSimulation(dt, 0, dt);
  m.PostStep();
  m.FindTriggerOverlaps();
  m.FindContacts();
  ++stepCount_;
  m.Deliver();
}

void PhysicsWorld::AfterPhysicsSteps() {
  Impl& m = *impl_;
  const float fixedDt = world_.time().fixedDeltaTime;
  const float alpha = fixedDt > 0 ? std::clamp(float(world_.time().fixedAccumulator / fixedDt), 0.0f, 1.0f) : 1.0f;
  for (Rigidbody* rb : m.bodies) {
    if (rb->interpolation_ == RigidbodyInterpolation::None || rb->isKinematic_) continue;
    BodyState& b = *rb->state_;
    if (rb->transform()->version() != b.seenVersion) {
      m.SyncBodyFromTransform(*rb);  // moved by hand since the step: that wins
      continue;
    }
    btTransform pose;
    if (rb->interpolation_ == RigidbodyInterpolation::Interpolate) {
      pose.setOrigin(b.prevPose.getOrigin().lerp(b.currPose.getOrigin(), alpha));
      pose.setRotation(b.prevPose.getRotation().slerp(b.currPose.getRotation(), alpha));
    } else {
      float ahead = float(world_.time().fixedAccumulator);
      pose.setOrigin(b.currPose.getOrigin() + b.body->getLinearVelocity() * ahead);
      pose.setRotation(b.currPose.getRotation());
    }
    m.WriteTransform(*rb, pose);
  }
}

size_t PhysicsWorld::colliderCount() const {
  size_t n = impl_->statics.size();
  for (Rigidbody* rb : impl_->bodies) n += rb->state_->solids.size() + rb->state_->triggers.size();
  return n;
}

size_t PhysicsWorld::activeBodyCount() const {
  size_t n = 0;
  for (Rigidbody* rb : impl_->bodies) n += (!rb->isKinematic_ && rb->state_->body->isActive()) ? 1 : 0;
  return n;
}

// ---- component registration -------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  Impl& m = *impl_;
  if (!c.state_) c.state_ = std::make_unique<ColliderState>();
  ColliderState& s = *c.state_;
  if (s.inWorld) return;
  Rigidbody* rb = Impl::NearestBody(c);
  s.attached = Impl::InSimulation(rb) ? rb : nullptr;
  m.BuildShape(c);
  s.inWorld = true;
  if (s.attached) {
    m.Attach(c, *rb);
    if (c.isTrigger()) {
      m.AddOwnObject(c);
    } else {
      m.BuildBody(*rb);
    }
  } else {
    m.AddOwnObject(c);
  }
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  Impl& m = *impl_;
  if (!c.state_ || !c.state_->inWorld) return;
  ColliderState& s = *c.state_;
  s.inWorld = false;
  const bool hadOverlaps = m.ErasePairsOf(c);
  Rigidbody* rb = s.attached;
  if (rb) {
    m.Detach(c);
    if (c.isTrigger() || s.object) {
      m.RemoveOwnObject(c);
    } else if (Impl::InSimulation(rb)) {
      m.BuildBody(*rb);
    }
  } else {
    m.RemoveOwnObject(c);
  }
  s.shape.reset();
  s.meshData.reset();
  s.meshKeep.reset();
  if (hadOverlaps && !m.shuttingDown) onColliderRemoved.Invoke(c);
}

void PhysicsWorld::RebuildCollider(Collider& c) {
  if (!c.state_ || !c.state_->inWorld) return;
  Impl& m = *impl_;
  ColliderState& s = *c.state_;
  Rigidbody* rb = s.attached;
  const bool triggerChanged = (s.object && s.proxy.kind == ProxyKind::Trigger) != c.isTrigger() && rb;
  if (!rb) {
    m.RemoveOwnObject(c);
    m.BuildShape(c);
    m.AddOwnObject(c);
    return;
  }
  if (triggerChanged) {
    // Moves between the body's shape and its own trigger object.
    if (s.object) m.RemoveOwnObject(c);
    m.Detach(c);
    m.BuildShape(c);
    m.Attach(c, *rb);
    if (c.isTrigger()) m.AddOwnObject(c);
    m.BuildBody(*rb);
    return;
  }
  if (s.object) {
    m.RemoveOwnObject(c);
    m.BuildShape(c);
    m.ComputeLocal(c, *rb);
    m.AddOwnObject(c);
  } else {
    m.BuildShape(c);
    m.ComputeLocal(c, *rb);
    m.BuildBody(*rb);
  }
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  Impl& m = *impl_;
  if (!rb.state_) rb.state_ = std::make_unique<BodyState>();
  BodyState& b = *rb.state_;
  if (b.body) return;
  // Take over the colliders whose nearest rigidbody this is.
  std::vector<Collider*> mine;
  for (Collider* c : rb.GetComponentsInChildren<Collider>(false)) {
    if (!c->state_ || !c->state_->inWorld) continue;
    if (Impl::NearestBody(*c) != &rb) continue;
    mine.push_back(c);
  }
  std::vector<Rigidbody*> rebuilt;
  for (Collider* c : mine) {
    ColliderState& s = *c->state_;
    if (s.attached) {
      Rigidbody* old = s.attached;
      if (s.object) m.RemoveOwnObject(*c);
      m.Detach(*c);
      if (std::find(rebuilt.begin(), rebuilt.end(), old) == rebuilt.end()) rebuilt.push_back(old);
    } else {
      m.RemoveOwnObject(*c);
    }
  }
  b.solids.clear();
  b.triggers.clear();
  b.index = int(m.bodies.size());
  m.bodies.push_back(&rb);
  // Attach needs the body to exist for trigger placement, so make it first.
  for (Collider* c : mine) {
    if (!c->isTrigger()) m.Attach(*c, rb);
  }
  m.BuildBody(rb);
  for (Collider* c : mine) {
    if (c->isTrigger()) {
      m.Attach(*c, rb);
      m.AddOwnObject(*c);
    }
  }
  for (Rigidbody* old : rebuilt) {
    if (Impl::InSimulation(old)) m.BuildBody(*old);
  }
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  Impl& m = *impl_;
  if (!rb.state_ || !rb.state_->body) return;
  BodyState& b = *rb.state_;
  rb.velocity_ = FromBt(b.body->getLinearVelocity());
  rb.angularVelocity_ = FromBt(b.body->getAngularVelocity());
  std::vector<Collider*> mine = b.solids;
  mine.insert(mine.end(), b.triggers.begin(), b.triggers.end());
  for (Collider* c : b.triggers) m.RemoveOwnObject(*c);
  m.dynamics->removeRigidBody(b.body.get());
  b.body.reset();
  b.compound.reset();
  b.solids.clear();
  b.triggers.clear();
  int i = b.index;
  m.bodies[size_t(i)] = m.bodies.back();
  m.bodies[size_t(i)]->state_->index = i;
  m.bodies.pop_back();
  b.index = -1;
  for (Collider* c : mine) {
    c->state_->attached = nullptr;
    const bool stays = c->isActiveAndEnabled() && c->gameObject()->activeInHierarchy() && !m.shuttingDown;
    if (stays) {
      // Becomes static (or part of a body further up).
      c->state_->inWorld = false;
      AddCollider(*c);
    } else {
      c->state_->inWorld = true;
      RemoveCollider(*c);
    }
  }
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
  if (!rb.state_ || !rb.state_->body) return;
  Impl& m = *impl_;
  const bool kinematicNow = rb.isKinematic_;
  const bool wasKinematic = rb.state_->body->isKinematicObject();
  if (kinematicNow != wasKinematic) {
    m.BuildBody(rb);  // mesh shapes and the filter's view of the pairs change
    m.broadphase->getOverlappingPairCache()->cleanProxyFromPairs(rb.state_->body->getBroadphaseHandle(), m.dispatcher.get());
    return;
  }
  m.ApplySettings(rb);
}

// ---- queries ----------------------------------------------------------------

namespace {

bool WantsTriggers(QueryTriggerInteraction q, bool global) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && global);
}

bool ProxyPasses(const btBroadphaseProxy* p, LayerMask mask, bool triggers) {
  const Proxy* pr = ProxyOf(static_cast<btCollisionObject*>(p->m_clientObject));
  if (!pr) return false;
  if (pr->kind == ProxyKind::Trigger && !triggers) return false;
  if (pr->kind != ProxyKind::Body && !mask.Contains(pr->collider->gameObject()->layer())) return false;
  return true;
}

Collider* ColliderOfShapeInfo(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  const Proxy* p = ProxyOf(o);
  if (!p) return nullptr;
  if (p->kind != ProxyKind::Body) return p->collider;
  const BodyState& b = *PhysicsAccess::Body(*p->body);
  if (b.solids.empty()) return nullptr;
  if (b.solids.size() == 1) return b.solids[0];
  int child = info ? info->m_triangleIndex : 0;
  if (child < 0 || size_t(child) >= b.solids.size()) child = 0;
  return b.solids[size_t(child)];
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, LayerMask m, bool t)
      : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ProxyPasses(p, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    Collider* c = ColliderOfShapeInfo(r.m_collisionObject, r.m_localShapeInfo);
    if (!c || !mask.Contains(c->gameObject()->layer())) return m_closestHitFraction;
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
    // spends a penetration solve on it (the car's own sphere on every probe).
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    btTransform start(btQuaternion::getIdentity(), m_convexFromWorld);
    return AnalyticOverlap(&probe, start, o->getCollisionShape(), o->getWorldTransform()) != 1;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    Collider* c = ColliderOfShapeInfo(r.m_hitCollisionObject, r.m_localShapeInfo);
    if (!c || !mask.Contains(c->gameObject()->layer())) return m_closestHitFraction;
    if (overlapsAtStart(r.m_hitCollisionObject, c)) return m_closestHitFraction;
    collider = c;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
  LayerMask mask;
  bool triggers;
  const btSphereShape& probe;
  std::function<bool(const btCollisionObject*, Collider*)> overlapsAtStart;
  Collider* collider = nullptr;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const btCollisionObject* self, LayerMask m, bool t) : query(self), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ProxyPasses(p, mask, triggers); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
    Collider* c = ColliderOfWrapper(other);
    if (!c || !mask.Contains(c->gameObject()->layer())) return 0;
    if (c->isTrigger() && !triggers) return 0;
    if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
  const btCollisionObject* query;
  LayerMask mask;
  bool triggers;
  std::vector<Collider*> found;
};

void SortById(std::vector<Collider*>& v) {
  std::sort(v.begin(), v.end(), [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggerInteraction triggers) {
  Vector3 dir = Vec3::Normalized(direction);
  if (Vec3::SqrMagnitude(dir) == 0 || !(maxDistance > 0)) return false;
  float length = std::min(maxDistance, 10000.0f);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback cb(from, to, mask, WantsTriggers(triggers, queriesHitTriggers));
  impl_->dynamics->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = Vec3::Normalized(FromBt(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * length;
  hit.collider = cb.collider;
  return true;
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
  auto startsInside = [&](const btCollisionObject* o, Collider*) {
    std::vector<Impl::Part> parts;
    m.PartsOf(const_cast<btCollisionObject*>(o), parts);
    Impl::Part probe{nullptr, &cast, from};
    for (const auto& p : parts) {
      if (m.ShapesOverlap(probe, p)) return true;
    }
    return false;
  };
  SweepCallback cb(from.getOrigin(), to.getOrigin(), mask, WantsTriggers(triggers, queriesHitTriggers), cast, startsInside);
  m.dynamics->convexSweepTest(&cast, from, to, cb, 0);
  if (!cb.hasHit() || !cb.collider) return false;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = Vec3::Normalized(FromBt(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * length;
  hit.collider = cb.collider;
  return true;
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
  btBoxShape shape(ToBt(glm::max(glm::abs(halfExtents), Vector3(1e-5f))));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(ToBt(orientation), ToBt(center)));
  OverlapCallback cb(&probe, mask, WantsTriggers(triggers, queriesHitTriggers));
  impl_->dynamics->contactTest(&probe, cb);
  SortById(cb.found);
  return cb.found;
}

bool PhysicsWorld::IsOverlapping(const Collider& a, const Collider& b) const {
  if (&a == &b) return false;
  return impl_->WasOverlapping(KeyOf(&a, &b));
}

std::vector<Collider*> PhysicsWorld::OverlapsOf(const Collider& c) const {
  std::vector<Collider*> out;
  for (const auto& p : impl_->overlaps) {
    if (p.a == &c) out.push_back(p.b);
    else if (p.b == &c) out.push_back(p.a);
  }
  return out;
}

std::vector<ColliderShape> PhysicsWorld::GetColliderShapes() const {
  std::vector<ColliderShape> out;
  auto add = [&](const Collider& c, const btTransform& pose, bool isStatic, bool sleeping) {
    ColliderShape s;
    s.collider = &c;
    s.position = FromBt(pose.getOrigin());
    s.rotation = FromBt(pose.getRotation());
    s.isTrigger = c.isTrigger();
    s.isStatic = isStatic;
    s.sleeping = sleeping;
    const btCollisionShape* shape = c.state_->shape.get();
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      s.kind = ColliderShape::Kind::Sphere;
      s.size = Vector3(static_cast<const btSphereShape*>(shape)->getRadius());
    } else if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      s.kind = ColliderShape::Kind::Box;
      s.size = FromBt(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()) * 2.0f;
    } else if (auto* mc = dynamic_cast<const MeshCollider*>(&c)) {
      s.kind = c.state_->hull ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::Mesh;
      s.size = c.state_->builtScale;
      s.mesh = mc->sharedMesh().get();
    } else {
      return;
    }
    out.push_back(s);
  };
  for (const Collider* c : impl_->statics) add(*c, c->state_->object->getWorldTransform(), true, false);
  for (const Rigidbody* rb : impl_->bodies) {
    const BodyState& b = *rb->state_;
    const btTransform& bt = b.body->getWorldTransform();
    const bool sleeping = !rb->isKinematic_ && !b.body->isActive();
    if (b.solids.size() == 1) {
      add(*b.solids[0], bt, false, sleeping);
    } else {
      for (const Collider* c : b.solids) add(*c, bt * c->state_->local, false, sleeping);
    }
    for (const Collider* c : b.triggers) add(*c, c->state_->object->getWorldTransform(), false, sleeping);
  }
  return out;
}

PhysicsWorld& InstallPhysics(World& world) { return world.GetOrAddSystem<PhysicsWorld>(world); }

}  // namespace vexo
