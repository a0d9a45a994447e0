// Rigidbodies: their Bullet body built from the attached colliders, and their settings.
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

namespace vexo {

using namespace detail;

// The search starts at the collider's own object, so a rigidbody on a child takes its subtree away
// from one on a parent. Null means that no body owns the collider.
Rigidbody* PhysicsWorld::Impl::NearestBody(const Collider& c) {
  for (Transform* t = c.transform(); t; t = t->parent()) {
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
  }
  return nullptr;
}

// Stores the collider's pose in the frame of the body's object. With an unrotated body at (10, 0,
// 0) and a collider at (12, 1, 0), the local offset is (2, 1, 0).
void PhysicsWorld::Impl::ComputeLocal(Collider& c, Rigidbody& rb) {
  btTransform bodyPose = ObjectPose(*rb.transform());
  c.state_->local = bodyPose.inverse() * ColliderPoseFromTransform(c);
}

void PhysicsWorld::Impl::Attach(Collider& c, Rigidbody& rb) {
  ColliderState& s = *c.state_;
  s.attached = &rb;
  ComputeLocal(c, rb);
  // Solids make up the body's shape, while triggers keep objects of their own that follow the
  // body.
  auto& list = c.isTrigger() ? rb.state_->triggers : rb.state_->solids;
  // Component creation order keeps compound children repeatable.
  auto pos = std::lower_bound(list.begin(), list.end(), &c, [](const Collider* x, const Collider* y) {
    return x->GetInstanceID() < y->GetInstanceID();
  });
  list.insert(pos, &c);
}

// Changes the bookkeeping alone; the Bullet body keeps its old shape until BuildBody runs. Erasing
// from both lists also works when isTrigger has changed since the collider was attached.
void PhysicsWorld::Impl::Detach(Collider& c) {
  ColliderState& s = *c.state_;
  if (!s.attached) return;
  BodyState& b = *s.attached->state_;
  std::erase(b.solids, &c);
  std::erase(b.triggers, &c);
  s.attached = nullptr;
}

float PhysicsWorld::Impl::DampingFor(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  // Bullet scales velocity by (1 - d)^dt per step; match v / (1 + drag·dt).
  float perStep = 1.0f / (1.0f + drag * dt);
  // With drag 1 and dt 0.02, perStep is about 0.980 and the result about 0.628; Bullet's (1 -
  // 0.628)^0.02 then gives 0.980 again.
  return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

// Needs a body that already has its shape, since inertia and sweep sizes are derived from it.
// Settings are written anew from the component's fields, so it can be called repeatedly.
void PhysicsWorld::Impl::ApplySettings(Rigidbody& rb) {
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
      // Bullet copies the pose out of a motion state when it is assigned, so the current pose has
      // to be stored there first or the body would jump.
      b.motion.pose = body.getWorldTransform();
      body.setMotionState(&b.motion);
    }
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    btVector3 inertia(0, 0, 0);
    // Bullet treats zero mass as immovable, so a dynamic body gets a tiny minimum.
    float mass = std::max(1e-7f, rb.mass_);
    if (body.getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE &&
        !(b.compound && b.compound->getNumChildShapes() == 0)) {
      body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    } else {
      // Without a shape there is nothing to derive inertia from, so a solid sphere of radius 1 is
      // assumed: mass 5 gives 2 on each axis.
      inertia = btVector3(mass, mass, mass) * 0.4f;
    }
    body.setMassProps(mass, inertia);
    body.setMotionState(nullptr);
    // Undoes the kinematic setting, which would keep the body from ever sleeping. The forcing call
    // is needed because setActivationState does not leave that state.
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
  }
  // Must come after setMassProps, which marks a body of zero mass as static. Writing the flags
  // prepared above clears that mark for kinematic bodies.
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
  // Stops Bullet from replacing the per-body gravity set next with the world's when the body is
  // added.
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
    // With a smallest extent of 0.2, sweeping starts above 0.1 of motion per step with a sphere of
    // radius 0.08. The floor keeps the threshold above zero, which would switch sweeping off.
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
void PhysicsWorld::Impl::BuildBody(Rigidbody& rb) {
  BodyState& b = *rb.state_;
  btTransform objectPose = ObjectPose(*rb.transform());
  // The first build starts from the velocities in the component, which RemoveBody saves there; a
  // rebuild takes the live ones from Bullet below.
  btVector3 lin = ToBt(rb.velocity_), ang = ToBt(rb.angularVelocity_);
  bool wasActive = true;
  if (b.body) {
    // A transform written since the last sync is a teleport still to come.
    if (rb.transform()->version() == b.seenVersion) objectPose = b.body->getWorldTransform() * b.offset.inverse();
    lin = b.body->getLinearVelocity();
    ang = b.body->getAngularVelocity();
    wasActive = b.body->isActive();
    // The body leaves the world while its shape, mass and flags change, and is added again once
    // they agree. The pose above had to be read while b.offset still matched the old shape.
    dynamics->removeRigidBody(b.body.get());
  }
  for (Collider* c : b.solids) {
    // Dynamic bodies need mesh colliders as hulls, kinematic ones just for convex meshes. When a
    // kinematic body turns dynamic, a non-convex mesh has hull false where true is wanted, so its
    // shape is rebuilt.
    if (c->state_->hull != (dynamic_cast<MeshCollider*>(c) && (static_cast<MeshCollider*>(c)->convex() || !rb.isKinematic_))) {
      BuildShape(*c);
    }
  }
  btCollisionShape* shape = nullptr;
  b.compound.reset();
  // A single solid is used without a compound, so Bullet's transform is then the collider's pose
  // and the object's pose has to be recovered through the inverse of b.offset. No solids gives an
  // empty compound.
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
  // Equal previous and current poses leave no movement to blend across the rebuild.
  b.prevPose = b.currPose = objectPose;
  ApplySettings(rb);
  if (!rb.isKinematic_) {
    b.body->setLinearVelocity(lin);
    b.body->setAngularVelocity(ang);
    b.body->setInterpolationLinearVelocity(lin);
    b.body->setInterpolationAngularVelocity(ang);
    // ApplySettings has just woken the body, so one that slept before the rebuild is put back to
    // sleep.
    if (!wasActive) b.body->setActivationState(ISLAND_SLEEPING);
  }
  dynamics->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (!rb.isKinematic_ && !wasActive) b.body->setActivationState(ISLAND_SLEEPING);
  b.seenVersion = rb.transform()->version();
  PlaceAttachedTriggers(rb);
}

void PhysicsWorld::Impl::PlaceAttachedTriggers(Rigidbody& rb) {
  BodyState& b = *rb.state_;
  if (b.triggers.empty()) return;
  btTransform objectPose = b.body->getWorldTransform() * b.offset.inverse();
  for (Collider* t : b.triggers) {
    ColliderState& s = *t->state_;
    // A trigger may be attached without having its own object, and then there is nothing to move.
    if (!s.object) continue;
    s.object->setWorldTransform(objectPose * s.local);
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
  // Former owners are collected without duplicates and rebuilt once at the end, however many
  // colliders they lose.
  std::vector<Rigidbody*> rebuilt;
  for (Collider* c : mine) {
    ColliderState& s = *c->state_;
    if (s.attached) {
      Rigidbody* old = s.attached;
      // Of the attached colliders, triggers are the ones with an object of their own; solids live
      // in the old body's shape.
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
  // Saved so that a later AddBody resumes with the same motion.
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
  // Swap-and-pop: removing index 1 from [A, B, C, D] moves D to slot 1 and updates its index. For
  // the last body this writes onto itself, which is why b.index is set to -1 afterwards.
  m.bodies[size_t(i)] = m.bodies.back();
  m.bodies[size_t(i)]->state_->index = i;
  m.bodies.pop_back();
  b.index = -1;
  for (Collider* c : mine) {
    c->state_->attached = nullptr;
    // During shutdown colliders are removed instead of being added back as static ones.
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
  // Compares with the flag on the Bullet body, which holds the mode last applied.
  if (kinematicNow != wasKinematic) {
    m.BuildBody(rb);  // mesh shapes and the filter's view of the pairs change
    // Cached pairs hold collision algorithms chosen for the old shapes; cleaning them makes Bullet
    // choose again.
    m.broadphase->getOverlappingPairCache()->cleanProxyFromPairs(rb.state_->body->getBroadphaseHandle(), m.dispatcher.get());
    return;
  }
  m.ApplySettings(rb);
}

}  // namespace vexo
