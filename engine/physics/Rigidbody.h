#pragma once
// A body moved by the physics. Its colliders are the enabled colliders on its
// object and on children that have no rigidbody of their own; the centre of
// mass is the origin of its object (or the centre of its only collider).
//
// position()/rotation() are the body's pose in the simulation. With
// interpolation the object's transform is placed between (or beyond) the last
// two steps every frame before Update, so reading the transform in Update and
// LateUpdate gives the rendered pose; once the frame is drawn it goes back to
// the simulated pose, which FixedUpdate and the physics callbacks always see.
// Writing the transform teleports a dynamic body; a kinematic
// body moved by its transform (or MovePosition/MoveRotation) sweeps to the new
// pose in the next step and pushes what is in its way.
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class PhysicsWorld;
namespace detail {
struct PhysicsAccess;
struct BodyState;
}

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };
VEXO_ENUM(ForceMode, {ForceMode::Force, "Force"}, {ForceMode::Acceleration, "Acceleration"},
          {ForceMode::Impulse, "Impulse"}, {ForceMode::VelocityChange, "VelocityChange"})

enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };
VEXO_ENUM(RigidbodyInterpolation, {RigidbodyInterpolation::None, "None"},
          {RigidbodyInterpolation::Interpolate, "Interpolate"}, {RigidbodyInterpolation::Extrapolate, "Extrapolate"})

// Every mode but Discrete uses Bullet's swept-sphere continuous collision.
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };
VEXO_ENUM(CollisionDetectionMode, {CollisionDetectionMode::Discrete, "Discrete"},
          {CollisionDetectionMode::Continuous, "Continuous"},
          {CollisionDetectionMode::ContinuousDynamic, "ContinuousDynamic"},
          {CollisionDetectionMode::ContinuousSpeculative, "ContinuousSpeculative"})

// Freezes motion along / rotation about world axes. Combine with |.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
VEXO_ENUM(RigidbodyConstraints, {RigidbodyConstraints::None, "None"},
          {RigidbodyConstraints::FreezePositionX, "FreezePositionX"},
          {RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
          {RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"},
          {RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
          {RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"},
          {RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
          {RigidbodyConstraints::FreezePosition, "FreezePosition"},
          {RigidbodyConstraints::FreezeRotation, "FreezeRotation"}, {RigidbodyConstraints::FreezeAll, "FreezeAll"})
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(std::uint32_t(a) | std::uint32_t(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (std::uint32_t(set) & std::uint32_t(flag)) == std::uint32_t(flag);
}

class Rigidbody : public Component {
 public:
  static void Reflect(FieldTable<Rigidbody>& t);
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  // Linear drag: each step velocity is divided by (1 + drag · dt).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool value);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool value);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints value);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation value);
  CollisionDetectionMode collisionDetectionMode() const { return collisionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode value);

  Vector3 velocity() const;
  // Also wakes the body.
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vector3& w);

  Vector3 position() const;
  Quaternion rotation() const;
  // Teleports (no sweep, no push).
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  // Kinematic: sweeps there in the next step. Dynamic: moves there at once.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);
  Vector3 worldCenterOfMass() const;

  // Force and Acceleration act over the next step; Impulse and VelocityChange
  // change the velocity at once. Acceleration and VelocityChange ignore mass.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  // Pushes along the line from `center` (lowered by `upwardsModifier`) to the
  // nearest point of the body's colliders, with `force` falling off linearly
  // to zero at `radius` from `center`; nothing beyond it. Radius 0: full force.
  void AddExplosionForce(float force, const Vector3& center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct detail::PhysicsAccess;
  void PushSettings();

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionMode_ = CollisionDetectionMode::Discrete;
  // Kept while the body is out of the simulation.
  Vector3 velocity_{0};
  Vector3 angularVelocity_{0};
  std::unique_ptr<detail::BodyState> state_;
};

}  // namespace vexo
