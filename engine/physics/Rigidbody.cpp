/*
 * Holds a body's settings and velocities in plain fields and forwards them to a Bullet body while
 * one exists. Setters store the new value first, then push it to the physics world, so the
 * component works the same before it is enabled or after it is disabled. Pose calls convert
 * between two frames: body pose = object pose * offset, and back with the offset's inverse.
 * Kinematic moves are only queued as a target for the step, while dynamic ones change the Bullet
 * body at once. Forces need a live dynamic body and are dropped otherwise, not kept for later.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <limits>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace vexo {

using namespace detail;

// The pointer is borrowed: the rigidbody keeps ownership, and the result is null while it has no
// state.
BodyState* PhysicsAccess::Body(const Rigidbody& rb) { return rb.state_.get(); }

namespace {
// Null both when there is no state and when the state has no body, so one test tells callers
// whether they may touch Bullet.
btRigidBody* Live(const std::unique_ptr<BodyState>& s) { return s ? s->body.get() : nullptr; }
}  // namespace

// Defined here because the header only forward-declares BodyState, and unique_ptr needs the
// complete type to destroy it.
Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

// Writes go through the setters, so loaded values are clamped and reach a live body just like
// values set from code.
void Rigidbody::Reflect(FieldTable<Rigidbody>& t) {
  t.Property<float>("mass", [](const Rigidbody& r) { return r.mass(); }, [](Rigidbody& r, float v) { r.SetMass(v); });
  t.Property<float>("drag", [](const Rigidbody& r) { return r.drag(); }, [](Rigidbody& r, float v) { r.SetDrag(v); });
  t.Property<float>("angularDrag", [](const Rigidbody& r) { return r.angularDrag(); },
                    [](Rigidbody& r, float v) { r.SetAngularDrag(v); });
  t.Property<bool>("useGravity", [](const Rigidbody& r) { return r.useGravity(); },
                   [](Rigidbody& r, bool v) { r.SetUseGravity(v); });
  t.Property<bool>("isKinematic", [](const Rigidbody& r) { return r.isKinematic(); },
                   [](Rigidbody& r, bool v) { r.SetIsKinematic(v); });
  t.Property<RigidbodyConstraints>("constraints", [](const Rigidbody& r) { return r.constraints(); },
                                   [](Rigidbody& r, RigidbodyConstraints v) { r.SetConstraints(v); });
  t.Property<RigidbodyInterpolation>("interpolation", [](const Rigidbody& r) { return r.interpolation(); },
                                     [](Rigidbody& r, RigidbodyInterpolation v) { r.SetInterpolation(v); });
  t.Property<CollisionDetectionMode>("collisionDetectionMode",
                                     [](const Rigidbody& r) { return r.collisionDetectionMode(); },
                                     [](Rigidbody& r, CollisionDetectionMode v) { r.SetCollisionDetectionMode(v); });
}

void Rigidbody::OnEnable() { Physics::Of(*gameObject()->world()).AddBody(*this); }

void Rigidbody::OnDisable() {
  if (Live(state_)) Physics::Of(*gameObject()->world()).RemoveBody(*this);
}

// Does nothing outside the simulation; the fields already hold the new value.
void Rigidbody::PushSettings() {
  if (Live(state_)) Physics::Of(*gameObject()->world()).BodySettingsChanged(*this);
}

void Rigidbody::SetMass(float mass) {
  // Written as a negated test so that NaN is caught along with zero and negative values. The clamp
  // comes before the comparison, so setting 0 twice pushes once.
  if (!(mass > 0)) mass = 1e-7f;
  if (mass == mass_) return;
  mass_ = mass;
  PushSettings();
}
void Rigidbody::SetDrag(float drag) {
  // The argument order matters: with 0 first, std::max also turns NaN into 0.
  drag = std::max(0.0f, drag);
  if (drag == drag_) return;
  drag_ = drag;
  PushSettings();
}
void Rigidbody::SetAngularDrag(float drag) {
  drag = std::max(0.0f, drag);
  if (drag == angularDrag_) return;
  angularDrag_ = drag;
  PushSettings();
}
void Rigidbody::SetUseGravity(bool value) {
  if (value == useGravity_) return;
  useGravity_ = value;
  PushSettings();
}
void Rigidbody::SetIsKinematic(bool value) {
  if (value == isKinematic_) return;
  isKinematic_ = value;
  PushSettings();
}
void Rigidbody::SetConstraints(RigidbodyConstraints value) {
  if (value == constraints_) return;
  constraints_ = value;
  PushSettings();
}
void Rigidbody::SetInterpolation(RigidbodyInterpolation value) {
  if (value == interpolation_) return;
  interpolation_ = value;
  if (auto* b = Live(state_)) {
    // Both ends of the blend restart at the current pose, so no stale older pose is drawn after
    // the switch.
    state_->prevPose = state_->currPose = b->getWorldTransform() * state_->offset.inverse();
  }
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode value) {
  if (value == collisionMode_) return;
  collisionMode_ = value;
  PushSettings();
}

Vector3 Rigidbody::velocity() const {
  auto* b = Live(state_);
  return b ? FromBt(b->getLinearVelocity()) : velocity_;
}
// The field is written in all cases, but a live kinematic body's Bullet velocity is left alone.
void Rigidbody::SetVelocity(const Vector3& v) {
  velocity_ = v;
  if (auto* b = Live(state_); b && !isKinematic_) {
    b->setLinearVelocity(ToBt(v));
    b->activate(true);
  }
}
Vector3 Rigidbody::angularVelocity() const {
  auto* b = Live(state_);
  return b ? FromBt(b->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
  angularVelocity_ = w;
  if (auto* b = Live(state_); b && !isKinematic_) {
    // The angular factor scales each world axis, so an axis with factor 0 gets no spin; the field
    // keeps the unscaled value.
    b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
    b->activate(true);
  }
}

Vector3 Rigidbody::position() const {
  auto* b = Live(state_);
  if (!b) return transform()->position();
  // A queued kinematic target reads back at once: after MovePosition to x = 5 this returns 5
  // before the step has run. Undoing the offset gives the object's pose: body at x = 11 with an
  // unrotated offset of 1 gives 10.
  btTransform pose = (isKinematic_ && state_->pendingMove ? state_->motion.pose : b->getWorldTransform()) * state_->offset.inverse();
  return FromBt(pose.getOrigin());
}
Quaternion Rigidbody::rotation() const {
  auto* b = Live(state_);
  if (!b) return transform()->rotation();
  btTransform pose = (isKinematic_ && state_->pendingMove ? state_->motion.pose : b->getWorldTransform()) * state_->offset.inverse();
  return FromBt(pose.getRotation());
}

namespace {
// Places a body at `objectPose` at once: no sweep, no velocity from the move.
void Teleport(Rigidbody& rb, BodyState& s, const btTransform& objectPose) {
  btTransform pose = objectPose * s.offset;
  s.body->setWorldTransform(pose);
  // Bullet's interpolation pose must follow, or the jump could be taken for motion.
  s.body->setInterpolationWorldTransform(pose);
  s.motion.pose = pose;
  // Drops any queued kinematic target, which would otherwise pull the body away again.
  s.pendingMove = false;
  s.prevPose = s.currPose = objectPose;
  s.body->activate(true);
  Transform& t = *rb.transform();
  t.SetPositionAndRotation(FromBt(objectPose.getOrigin()), FromBt(objectPose.getRotation()));
  // Read after the write above, so that it covers this change to the transform.
  s.seenVersion = t.version();
}

// Starts from the queued target if there is one, so changing only position or only rotation keeps
// the other half of a move made earlier in the same step.
btTransform CurrentObjectPose(const BodyState& s, bool kinematic) {
  return (kinematic && s.pendingMove ? s.motion.pose : s.body->getWorldTransform()) * s.offset.inverse();
}
}  // namespace

void Rigidbody::SetPosition(const Vector3& p) {
  if (!Live(state_)) {
    transform()->SetPosition(p);
    return;
  }
  btTransform pose = CurrentObjectPose(*state_, isKinematic_);
  pose.setOrigin(ToBt(p));
  Teleport(*this, *state_, pose);
}
void Rigidbody::SetRotation(const Quaternion& q) {
  if (!Live(state_)) {
    transform()->SetRotation(q);
    return;
  }
  btTransform pose = CurrentObjectPose(*state_, isKinematic_);
  pose.setRotation(ToBt(glm::normalize(q)));
  Teleport(*this, *state_, pose);
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!Live(state_)) {
    transform()->SetPosition(p);
    return;
  }
  BodyState& s = *state_;
  btTransform pose = CurrentObjectPose(s, isKinematic_);
  pose.setOrigin(ToBt(p));
  if (isKinematic_) {
    // Only the target is recorded; the body itself stays put until the step sweeps it there.
    s.motion.pose = pose * s.offset;
    s.pendingMove = true;
    return;
  }
  // Dynamic: there at once, but interpolation keeps drawing a smooth path.
  s.body->setWorldTransform(pose * s.offset);
  s.body->activate(true);
  // Unlike in Teleport, prevPose is kept, which leaves a path to blend along.
  s.currPose = pose;
  if (interpolation_ == RigidbodyInterpolation::None) {
    transform()->SetPositionAndRotation(p, FromBt(pose.getRotation()));
    s.seenVersion = transform()->version();
  }
}
void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!Live(state_)) {
    transform()->SetRotation(q);
    return;
  }
  BodyState& s = *state_;
  btTransform pose = CurrentObjectPose(s, isKinematic_);
  pose.setRotation(ToBt(glm::normalize(q)));
  if (isKinematic_) {
    s.motion.pose = pose * s.offset;
    s.pendingMove = true;
    return;
  }
  s.body->setWorldTransform(pose * s.offset);
  s.body->activate(true);
  s.currPose = pose;
  if (interpolation_ == RigidbodyInterpolation::None) {
    transform()->SetPositionAndRotation(FromBt(pose.getOrigin()), glm::normalize(q));
    s.seenVersion = transform()->version();
  }
}

Vector3 Rigidbody::worldCenterOfMass() const {
  auto* b = Live(state_);
  return b ? FromBt(b->getCenterOfMassPosition()) : transform()->position();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  auto* b = Live(state_);
  if (!b || isKinematic_) return;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    // Bullet divides by mass, so multiplying first cancels it: mass 2 and acceleration 3 give
    // force 6, which again accelerates by 3.
    case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(f * mass_); break;
  }
  b->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  auto* b = Live(state_);
  if (!b || isKinematic_) return;
  btVector3 f = ToBt(force);
  // The lever arm runs from the centre of mass in world axes; an arm of (1,0,0) with force (0,2,0)
  // adds torque (0,0,2).
  btVector3 rel = ToBt(position) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->applyForce(f, rel); break;
    case ForceMode::Acceleration: b->applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(f * mass_, rel); break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  auto* b = Live(state_);
  if (!b || isKinematic_) return;
  btVector3 t = ToBt(torque);
  // Bullet keeps the inverse tensor; inverting it gives the inertia that turns an angular
  // acceleration into torque, so inverse 0.5 and acceleration 3 need torque 6. The determinant
  // test avoids inverting a singular matrix, as when rotation has no inertia to act on.
  btMatrix3x3 inertia = b->getInvInertiaTensorWorld();
  if (std::fabs(inertia.determinant()) > 1e-20f) inertia = inertia.inverse();
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Acceleration: b->applyTorque(inertia * t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    // Sets the velocity directly, so the angular factor has to be applied by hand.
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
  }
  b->activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  auto* b = Live(state_);
  if (!b || isKinematic_) return;
  Vector3 com = FromBt(b->getCenterOfMassPosition());
  Vector3 nearest = com;
  float best = std::numeric_limits<float>::max();
  // Finds the solid collider point closest to the centre; on a tie the first collider wins.
  // Without solids the centre of mass stands in.
  for (Collider* c : state_->solids) {
    Vector3 p = c->ClosestPoint(center);
    float d = Vec3::Distance(p, center);
    if (d < best) {
      best = d;
      nearest = p;
    }
  }
  if (state_->solids.empty()) best = Vec3::Distance(com, center);
  if (radius > 0 && best > radius) return;
  // Lowering the origin tilts the push upwards, but range and falloff still use the distance to
  // the real centre.
  Vector3 origin = center - Vec3::up * upwardsModifier;
  Vector3 dir = nearest - origin;
  // The direction vanishes when the nearest point coincides with the origin, so it falls back to
  // the centre of mass and then to straight up, never normalizing a zero vector.
  if (Vec3::SqrMagnitude(dir) < 1e-12f) dir = com - origin;
  if (Vec3::SqrMagnitude(dir) < 1e-12f) dir = Vec3::up;
  // With radius 10 and distance 4 the scale is 0.6, so force 100 pushes with 60; at exactly 10 it
  // is 0.
  float scale = radius > 0 ? 1.0f - best / radius : 1.0f;
  AddForceAtPosition(Vec3::Normalized(dir) * (force * scale), nearest, mode);
}

// False for kinematic bodies and for those outside the simulation.
bool Rigidbody::IsSleeping() const {
  auto* b = Live(state_);
  return b && !isKinematic_ && !b->isActive();
}
void Rigidbody::WakeUp() {
  if (auto* b = Live(state_)) b->activate(true);
}
void Rigidbody::Sleep() {
  auto* b = Live(state_);
  if (!b || isKinematic_) return;
  // Velocities are cleared first so that the body does not resume its old motion when woken.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}

}  // namespace vexo
