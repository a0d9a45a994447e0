#pragma once
// Colliders give a game object a shape in the physics world.
//
// A collider is part of the rigidbody found on its own object or the nearest
// parent; without one it is static. A static collider follows its transform:
// moving the transform moves it before the next step (moving platforms).
// Disabling a collider or deactivating its object takes it out of the
// simulation at once: queries stop seeing it, its trigger overlaps end without
// OnTriggerExit (see Physics::IsOverlapping and PhysicsWorld::onColliderRemoved
// for who needs to know), and its contacts end without OnCollisionExit.
//
// Shape sizes take the transform's scale at the time the shape is built
// (enabling, changing a size, or a static collider moving).
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/scene/Component.h"

namespace vexo {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct PhysicsAccess;
struct ColliderState;
}

class Collider : public Behaviour {
 public:
  static void Reflect(FieldTable<Collider>& t);
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool value);
  // Null means the default material (friction 0.6, no bounce, average).
  const std::shared_ptr<const PhysicMaterial>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<const PhysicMaterial> material);
  const PhysicMaterial& material() const { return material_ ? *material_ : PhysicMaterial::Default(); }

  // The rigidbody this collider is part of, or null when it is static.
  Rigidbody* attachedRigidbody() const;
  // World-space bounding box of the shape; empty when not in the simulation.
  Bounds bounds() const;
  // Nearest point of the shape to `position` (the point itself when inside).
  Vector3 ClosestPoint(const Vector3& position) const;
  // Colliders this one overlaps as a trigger pair (either side the trigger),
  // as of the last step; removals show at once.
  std::vector<Collider*> GetOverlaps() const;
  // Whether the collider is in the simulation now.
  bool isInSimulation() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Rebuilds the shape after a size change.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct detail::PhysicsAccess;
  friend class Rigidbody;
  bool isTrigger_ = false;
  std::shared_ptr<const PhysicMaterial> material_;
  std::unique_ptr<detail::ColliderState> state_;
};

class SphereCollider : public Collider {
 public:
  static void Reflect(FieldTable<SphereCollider>& t);
  float radius() const { return radius_; }
  void SetRadius(float r);
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);

 private:
  float radius_ = 0.5f;
  Vector3 center_{0};
};

class BoxCollider : public Collider {
 public:
  static void Reflect(FieldTable<BoxCollider>& t);
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s);
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);

 private:
  Vector3 size_{1};
  Vector3 center_{0};
};

// Triangles for a mesh collider, in the collider's local space.
struct CollisionMesh {
  static void Reflect(FieldTable<CollisionMesh>& t);
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
};

// A triangle mesh (static ground) or, with `convex`, the convex hull of its
// vertices (needed on a dynamic rigidbody; a concave mesh on a dynamic body
// is used as its hull too).
class MeshCollider : public Collider {
 public:
  static void Reflect(FieldTable<MeshCollider>& t);
  const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
  bool convex() const { return convex_; }
  void SetConvex(bool value);

 private:
  std::shared_ptr<const CollisionMesh> mesh_;
  bool convex_ = false;
};

}  // namespace vexo
