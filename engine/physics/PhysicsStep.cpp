// One physics step: transforms brought in, Bullet stepped, poses written back.
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace vexo {

using namespace detail;

// A transform moved by someone other than the physics: a dynamic body
// teleports, a kinematic one sweeps there in the next step.
void PhysicsWorld::Impl::SyncBodyFromTransform(Rigidbody& rb) {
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

void PhysicsWorld::Impl::PreStep(float dt) {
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

void PhysicsWorld::Impl::PostStep() {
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
      // Interpolated bodies too: the next step's FixedUpdate and this step's
      // callbacks read the transform and must find the body where it is.
      WriteTransform(*rb, objectPose);
    } else {
      b.prevPose = b.currPose;
    }
    PlaceAttachedTriggers(*rb);
  }
}

void PhysicsWorld::Impl::WriteTransform(Rigidbody& rb, const btTransform& objectPose) {
  Transform& t = *rb.transform();
  t.SetPositionAndRotation(FromBt(objectPose.getOrigin()), FromBt(objectPose.getRotation()));
  rb.state_->seenVersion = t.version();
  rb.state_->drawnPose = false;
}

// The drawn pose is for the frame's Update, LateUpdate and rendering only.
// The next frame's physics steps (and the FixedUpdates before them) start
// from where the bodies really are, so a transform read or a rotation set by
// hand there neither sees nor teleports the body to a pose ahead of it.
void PhysicsWorld::Impl::RestoreSimulatedPoses() {
  restoreQueued = false;
  for (Rigidbody* rb : bodies) {
    BodyState& b = *rb->state_;
    if (!b.drawnPose) continue;
    b.drawnPose = false;
    // Moved by hand since it was drawn: the next step takes that pose.
    if (rb->transform()->version() == b.seenVersion) WriteTransform(*rb, b.currPose);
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
    b.drawnPose = true;
    if (!m.restoreQueued) {
      m.restoreQueued = true;
      world_.AtEndOfFrame([&m] { m.RestoreSimulatedPoses(); });
    }
  }
}

}  // namespace vexo
