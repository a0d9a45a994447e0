#pragma once
// The physics system of a world: one Bullet world shared by all loaded scenes,
// single-threaded, stepped at fixedDeltaTime by the frame (World::RunFrame).
//
// Each step: static colliders whose transform moved and kinematic targets are
// brought in, Bullet steps once, bodies write their poses back, then trigger
// and contact reports are worked out, sorted by the creation order of the
// colliders involved and delivered. A run is repeatable bit for bit for the
// same inputs on the same build.
//
// Callbacks: OnTriggerEnter/Exit/Stay(Collider& other) and
// OnCollisionEnter/Stay/Exit(const Collision&) go to every live component of
// both objects (and of the attached rigidbodies' objects when those differ).
// Engine component types (Transform, colliders, Rigidbody) are skipped.
// Handlers may deactivate or destroy anything; a report whose colliders were
// removed meanwhile is dropped (an exit found by the step is still delivered
// while both colliders exist).
//
// Trigger pairs need a rigidbody on one side (kinematic counts) and stay out
// of the solver: the broad phase pairs them and the end of the step tests the
// real shapes (sphere/box exactly, others with Bullet's pair test). Contact
// reports need a dynamic body on one side.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"

namespace vexo {

class Collider;
class Rigidbody;
struct CollisionMesh;

// One collider for debug drawing: its shape, world position and rotation.
struct ColliderShape {
  enum class Kind { Sphere, Box, Mesh, ConvexMesh };
  Kind kind = Kind::Box;
  const Collider* collider = nullptr;
  // Sphere: radius in world units; Box: full size; meshes: the mesh's scale.
  Vector3 size{1};
  Vector3 position{0};
  Quaternion rotation{1, 0, 0, 0};
  const CollisionMesh* mesh = nullptr;  // Mesh and ConvexMesh
  bool isTrigger = false;
  bool isStatic = true;
  bool sleeping = false;
};

class PhysicsWorld : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  void PhysicsStep(float dt) override;
  void AfterPhysicsSteps() override;
  void Shutdown() override;

  Vector3 gravity() const;
  void SetGravity(const Vector3& g);
  bool queriesHitTriggers = true;

  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
               LayerMask mask, QueryTriggerInteraction triggers);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                  float maxDistance, LayerMask mask, QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                       QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                    LayerMask mask, QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapBoxMovingBodies(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& orientation, LayerMask mask);
  bool IsOverlapping(const Collider& a, const Collider& b) const;
  std::vector<Collider*> OverlapsOf(const Collider& c) const;

  // Raised at once when a collider leaves the simulation (disabled,
  // deactivated, destroyed) while it had trigger overlaps; no OnTriggerExit is
  // sent for those. Handlers run inside the caller of SetActive/SetEnabled.
  Event<Collider&> onColliderRemoved;

  // Every collider in the simulation with its world placement (debug drawing).
  std::vector<ColliderShape> GetColliderShapes() const;

  std::int64_t stepCount() const { return stepCount_; }
  size_t colliderCount() const;
  size_t activeBodyCount() const;

  // --- used by the components
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void RebuildCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void BodySettingsChanged(Rigidbody& rb);

  struct Impl;

 private:
  World& world_;
  std::unique_ptr<Impl> impl_;
  std::int64_t stepCount_ = 0;
};

// Installs the physics system in `world` (or returns the one it has).
PhysicsWorld& InstallPhysics(World& world);
// Names the physics component types for scene files and registers the
// PhysicMaterial and CollisionMesh data assets.
void RegisterPhysicsTypes();
// Loads layer names, the collision matrix and physics defaults from a JSON
// file (default: assets/settings/layers.json). Throws AssetError naming the
// file and the bad entry.
void LoadPhysicsSettings(const std::string& assetPath = "settings/layers");

}  // namespace vexo
