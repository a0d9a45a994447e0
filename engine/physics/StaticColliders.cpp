// Static colliders and triggers: those with a Bullet object of their own, and
// the static primitives that join a region's cell (StaticCells.cpp).
#include "engine/physics/PhysicsWorldImpl.h"

namespace vexo {

using namespace detail;

void PhysicsWorld::Impl::AddOwnObject(Collider& c) {
  ColliderState& s = *c.state_;
  if (Batchable(c)) {
    AddToCell(c);
  } else {
    CreateObject(c);
  }
  if (!s.attached) {
    s.seenVersion = c.transform()->version();
    s.staticIndex = int(statics.size());
    statics.push_back(&c);
    c.transform()->SetListener(this);
  }
}

void PhysicsWorld::Impl::CreateObject(Collider& c) {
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
}

// Stops listening to a transform once no static collider of its object remains.
void PhysicsWorld::Impl::ReleaseTransform(Collider& leaving) {
  Transform* t = leaving.transform();
  if (t->listener() != this) return;
  for (Collider* other : leaving.gameObject()->GetComponents<Collider>()) {
    if (other != &leaving && other->state_ && other->state_->inWorld && other->state_->staticIndex >= 0) return;
  }
  t->SetListener(nullptr);
  std::erase(moved, t);
}

void PhysicsWorld::Impl::RemoveOwnObject(Collider& c) {
  ColliderState& s = *c.state_;
  if (s.cell) RemoveFromCell(c);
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
void PhysicsWorld::Impl::MoveStatic(Collider& c) {
  ColliderState& s = *c.state_;
  Vector3 scale = AbsScale(*c.transform());
  const bool rescaled = glm::any(glm::notEqual(scale, s.builtScale));
  if (s.cell) {
    const bool placing = s.cellStep == owner.stepCount_;
    RemoveFromCell(c);
    if (rescaled) BuildShape(c);
    if (placing) {
      // Placed after creation and before any step: it stays merged.
      AddToCell(c);
    } else {
      // A static collider that moves is a mover: it gets an object of its own
      // rather than its cell being rebuilt every step.
      s.keepOwnObject = true;
      CreateObject(c);
    }
    WakeBodiesNear(SimulatedPose(c, s), *s.shape);
    return;
  }
  if (rescaled) {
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
  WakeBodiesNear(s.object->getWorldTransform(), *s.shape);
}

void PhysicsWorld::Impl::WakeBodiesNear(const btTransform& pose, const btCollisionShape& shape) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
      auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
      const Proxy* pr = ProxyOf(obj);
      if (pr && pr->kind == ProxyKind::Body && pr->dynamic) obj->activate(true);
      return true;
    }
  } waker;
  btVector3 mn, mx;
  shape.getAabb(pose, mn, mx);
  broadphase->aabbTest(mn, mx, waker);
}

}  // namespace vexo
