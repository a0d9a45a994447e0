/*
 * Sets up the Bullet world behind PhysicsWorld, decides which pairs reach its solver, and moves
 * colliders in and out of the simulation. During a step the broad phase asks the filter about each
 * new pair, and the near callback then sends it to the trigger candidates, the cell algorithm or
 * Bullet's default path. Adding, removing and rebuilding a collider all branch on the body it is
 * attached to: without one it is a static, with one it is either part of the body's shape or a
 * trigger object of its own. The inWorld flag guards these calls, so repeating an add or a removal
 * does nothing.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace vexo {

using namespace detail;

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<Dispatcher>(config.get(), this);
  sphereBox = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
  boxSphere = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
  // Tells the algorithm that the sphere is the second object here, so one implementation serves
  // both orders.
  boxSphere->m_swapped = true;
  dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, sphereBox.get());
  dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, boxSphere.get());
  dispatcher->setNearCallback(&NearCallback);
  broadphase = std::make_unique<btDbvtBroadphase>();
  // Bullet asks the filter when a pair is about to be added, not on every step, which is why
  // NearCallback tests the layers again.
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  // Statics sleep and are re-placed here only when their transform moves.
  dynamics->setForceUpdateAllAabbs(false);
  dynamics->setGravity(ToBt(Defaults().gravity));
  // This member is declared before impl_, so its own initializer has already run and cannot
  // overwrite the value set here.
  owner.queriesHitTriggers = Defaults().queriesHitTriggers;
  // A global of Bullet's, shared by every physics world in the process.
  gContactAddedCallback = &ContactAdded;
}

PhysicsWorld::Impl::~Impl() {
  // Components normally remove themselves first; whatever is left goes here.
  for (int i = dynamics->getNumCollisionObjects() - 1; i >= 0; --i) {
    // Removal shrinks the array, so the loop runs from the end to keep the remaining indices
    // valid.
    dynamics->removeCollisionObject(dynamics->getCollisionObjectArray()[i]);
  }
}

// Refuses pairs that nothing would use. A kinematic body against a static box has a body but
// neither a trigger nor a dynamic side, so it is dropped; against a static trigger it goes on to
// the layer test.
bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  const Proxy* pa = ProxyOf(static_cast<btCollisionObject*>(a->m_clientObject));
  const Proxy* pb = ProxyOf(static_cast<btCollisionObject*>(b->m_clientObject));
  if (!pa || !pb) return false;
  if (pa->kind == ProxyKind::Cell || pb->kind == ProxyKind::Cell) {
    // A cell meets dynamic bodies and body triggers; layers are tested per child.
    const Proxy* other = pa->kind == ProxyKind::Cell ? pb : pa;
    return other->body && (other->dynamic || other->kind == ProxyKind::Trigger);
  }
  // Pairs need a body; without a dynamic one only triggers care.
  if (!pa->body && !pb->body) return false;
  // Both sides being null was ruled out above, so equal pointers mean one real body.
  if (pa->body == pb->body) return false;  // a body's own trigger
  const bool trigger = pa->kind == ProxyKind::Trigger || pb->kind == ProxyKind::Trigger;
  if (!trigger && !pa->dynamic && !pb->dynamic) return false;
  return Layers::Collide(LayerOfProxy(pa), LayerOfProxy(pb));
}

// Bullet takes a plain function pointer, so the world is reached through the dispatcher's owner.
// The proxies are used without a null test because the filter refuses objects that have none.
void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const Proxy* p0 = ProxyOf(o0);
  const Proxy* p1 = ProxyOf(o1);
  if (p0->kind == ProxyKind::Trigger || p1->kind == ProxyKind::Trigger) {
    // Triggers stay out of the narrow phase and the solver; the step's end tests their real shapes.
    static_cast<Dispatcher&>(d).owner->candidates.push_back({o0, o1});
    return;
  }
  if (p0->kind == ProxyKind::Cell || p1->kind == ProxyKind::Cell) {
    // Stored on the pair before the default callback runs, which would otherwise choose an
    // algorithm by shape type.
    if (!pair.m_algorithm) pair.m_algorithm = NewCellPairAlgorithm(d);
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    return;
  }
  if (!Layers::Collide(LayerOfProxy(p0), LayerOfProxy(p1))) {
    // A layer changed since the pair was made: drop its old contacts so the solver forgets them.
    if (pair.m_algorithm) {
      btManifoldArray manifolds;
      pair.m_algorithm->getAllContactManifolds(manifolds);
      // Only the points are dropped; the pair and its algorithm stay, so contacts can form again
      // if the layers match later.
      for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

// Forgets the stored pairs that point at a leaving collider. The result tells only of trigger
// overlaps, not of contacts.
bool PhysicsWorld::Impl::ErasePairsOf(const Collider& c) {
  const size_t before = overlaps.size();
  std::erase_if(overlaps, [&](const TriggerPair& p) { return p.a == &c || p.b == &c; });
  std::erase_if(contactKeys, [&](const ContactKey& p) { return p.a == &c || p.b == &c; });
  return overlaps.size() != before;
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  // Components still registered (a world torn down without callbacks) forget us.
  for (Collider* c : impl_->statics) {
    c->state_->inWorld = false;
    c->state_->cell = nullptr;
    // The transform may have another listener by now, which must be left in place.
    if (c->transform()->listener() == impl_.get()) c->transform()->SetListener(nullptr);
  }
  for (Rigidbody* rb : impl_->bodies) {
    for (Collider* c : rb->state_->solids) c->state_->inWorld = false;
    for (Collider* c : rb->state_->triggers) c->state_->inWorld = false;
  }
}

// Colliders can still be removed after this, but no pending event and no removal notice goes out.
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
      // Bullet's world setter passes over sleeping bodies, so each body is given the new value and
      // woken to start falling by it.
      rb->state_->body->setGravity(ToBt(g));
      rb->state_->body->activate(true);
    }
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
  // A body that is found but not yet simulated counts as none, and the collider starts as a
  // static.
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
  // Cleared first, so a nested call for the same collider returns at once.
  s.inWorld = false;
  const bool hadOverlaps = m.ErasePairsOf(c);
  Rigidbody* rb = s.attached;
  if (rb) {
    m.Detach(c);
    // A collider that still owns an object must lose it, whatever its trigger flag says now.
    if (c.isTrigger() || s.object) {
      m.RemoveOwnObject(c);
    } else if (Impl::InSimulation(rb)) {
      m.BuildBody(*rb);
    }
  } else {
    m.RemoveOwnObject(c);
  }
  // Released only after the removal above, as the object, cell or body shape used it until then.
  s.shape.reset();
  s.meshData.reset();
  s.meshKeep.reset();
  // Raised last: a handler may run any code and must find the collider fully out.
  if (hadOverlaps && !m.shuttingDown) onColliderRemoved.Invoke(c);
}

void PhysicsWorld::RebuildCollider(Collider& c) {
  if (!c.state_ || !c.state_->inWorld) return;
  Impl& m = *impl_;
  ColliderState& s = *c.state_;
  Rigidbody* rb = s.attached;
  // A solid on a body has no trigger object, so switching it to a trigger compares false with true
  // and counts as a change. Statics never do.
  const bool triggerChanged = (s.object && s.proxy.kind == ProxyKind::Trigger) != c.isTrigger() && rb;
  if (!rb) {
    if (s.cell) {
      // A batched static keeps its place in its cell when it can; the old
      // shape stays alive until the cell no longer names it.
      const std::unique_ptr<btCollisionShape> old = std::move(s.shape);
      m.BuildShape(c);
      if (m.ReplaceInCell(c)) return;
      // The old shape is still alive here, so the cell can let go of it before the collider is
      // placed afresh.
      m.RemoveOwnObject(c);
      m.AddOwnObject(c);
      return;
    }
    // The object goes before its shape is replaced, since it points at that shape.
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
    // Needed in both directions, as the body has either lost a solid or gained one.
    m.BuildBody(*rb);
    return;
  }
  // A trigger that stays a trigger is not part of the body's shape, so the body needs no rebuild.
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
      // Bullet keeps box extents reduced by the margin; with it added back, a half extent of 0.5
      // gives a full size of 1.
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
  for (const Collider* c : impl_->statics) add(*c, SimulatedPose(*c, *c->state_), true, false);
  for (const Rigidbody* rb : impl_->bodies) {
    const BodyState& b = *rb->state_;
    const btTransform& bt = b.body->getWorldTransform();
    const bool sleeping = !rb->isKinematic_ && !b.body->isActive();
    if (b.solids.size() == 1) {
      // The centre of mass of a body with one solid is that collider's centre, so the body's pose
      // is already the shape's and no local offset applies.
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
