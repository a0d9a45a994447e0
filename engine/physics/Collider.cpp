/*
 * Keeps the settings of sphere, box and mesh colliders and their shape in the physics world in
 * step. OnEnable and OnDisable put the collider into its world's Physics and take it out. While it
 * is in, a changed shape setting or trigger flag goes through ShapeChanged, which asks Physics for
 * a rebuild; outside the simulation the setters just store the value. The geometric queries read
 * the Bullet shape at its simulated pose, and give a plain default when there is none.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace vexo {

using namespace detail;

// Lends out the private state, which the collider still owns; it can be null.
ColliderState* PhysicsAccess::State(const Collider& c) { return c.state_.get(); }

// Constructor and destructor are defined here because the unique_ptr needs the complete
// ColliderState to delete it, and the header only declares that type.
Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::Reflect(FieldTable<Collider>& t) {
  // Goes through the setter, so a flag changed by reflection on a live collider rebuilds it too.
  t.Property<bool>("isTrigger", [](const Collider& c) { return c.isTrigger(); },
                   [](Collider& c, bool v) { c.SetIsTrigger(v); });
  t.Property<std::shared_ptr<const PhysicMaterial>>(
      "material", [](const Collider& c) { return c.sharedMaterial(); },
      [](Collider& c, std::shared_ptr<const PhysicMaterial> m) { c.SetSharedMaterial(std::move(m)); });
}

void Collider::OnEnable() { Physics::Of(*gameObject()->world()).AddCollider(*this); }

void Collider::OnDisable() {
  if (state_ && state_->inWorld) Physics::Of(*gameObject()->world()).RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  if (state_ && state_->inWorld) Physics::Of(*gameObject()->world()).RebuildCollider(*this);
}

void Collider::SetIsTrigger(bool value) {
  // An unchanged value returns early and spares a rebuild; the other shape setters do the same.
  if (isTrigger_ == value) return;
  isTrigger_ = value;
  ShapeChanged();
}

// Swaps the pointer without a rebuild, unlike the shape setters.
void Collider::SetSharedMaterial(std::shared_ptr<const PhysicMaterial> material) { material_ = std::move(material); }

Rigidbody* Collider::attachedRigidbody() const { return state_ && state_->inWorld ? state_->attached : nullptr; }

bool Collider::isInSimulation() const { return state_ && state_->inWorld; }

Bounds Collider::bounds() const {
  Bounds b;
  if (!isInSimulation() || !state_->shape) return b;
  btVector3 mn, mx;
  state_->shape->getAabb(SimulatedPose(*this, *state_), mn, mx);
  b.SetMinMax(FromBt(mn), FromBt(mx));
  return b;
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
  if (!isInSimulation() || !state_->shape) return position;
  btTransform pose = SimulatedPose(*this, *state_);
  const btCollisionShape* shape = state_->shape.get();
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    float r = static_cast<const btSphereShape*>(shape)->getRadius();
    Vector3 c = FromBt(pose.getOrigin());
    Vector3 d = position - c;
    float len = Vec3::Magnitude(d);
    // Outside, the offset is shortened to the radius: radius 2 at distance 5 scales it by 0.4. A
    // point at the very centre counts as inside, so len is not 0 in the division.
    return len <= r ? position : c + d * (r / len);
  }
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    // Bullet stores a box's half extents without the collision margin; this call adds it back to
    // give the full size.
    btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    btVector3 local = pose.invXform(ToBt(position));
    // In the box's own space its sides line up with the axes, so clamping each coordinate is
    // enough. With half extents of 1, (3, 0.5, -2) becomes (1, 0.5, -1), and a point inside stays
    // put.
    btVector3 q(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                std::clamp(local.z(), -h.z(), h.z()));
    return FromBt(pose * q);
  }
  // Other shapes answer with the nearest point of their world bounding box.
  return bounds().ClosestPoint(position);
}

std::vector<Collider*> Collider::GetOverlaps() const {
  if (!isInSimulation()) return {};
  return Physics::Of(*gameObject()->world()).OverlapsOf(*this);
}

// --- shapes --------------------------------------------------------------------

void SphereCollider::Reflect(FieldTable<SphereCollider>& t) {
  t.Base<Collider>();
  t.Property<float>("radius", [](const SphereCollider& c) { return c.radius(); },
                    [](SphereCollider& c, float v) { c.SetRadius(v); });
  t.Property<Vector3>("center", [](const SphereCollider& c) { return c.center(); },
                      [](SphereCollider& c, Vector3 v) { c.SetCenter(v); });
}
void SphereCollider::SetRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  ShapeChanged();
}
void SphereCollider::SetCenter(const Vector3& c) {
  if (c == center_) return;
  center_ = c;
  ShapeChanged();
}

void BoxCollider::Reflect(FieldTable<BoxCollider>& t) {
  t.Base<Collider>();
  t.Property<Vector3>("size", [](const BoxCollider& c) { return c.size(); },
                      [](BoxCollider& c, Vector3 v) { c.SetSize(v); });
  t.Property<Vector3>("center", [](const BoxCollider& c) { return c.center(); },
                      [](BoxCollider& c, Vector3 v) { c.SetCenter(v); });
}
void BoxCollider::SetSize(const Vector3& s) {
  if (s == size_) return;
  size_ = s;
  ShapeChanged();
}
void BoxCollider::SetCenter(const Vector3& c) {
  if (c == center_) return;
  center_ = c;
  ShapeChanged();
}

// Fills plain fields without checking them; the indices are checked when a MeshCollider takes the
// mesh.
void CollisionMesh::Reflect(FieldTable<CollisionMesh>& t) {
  t.Field("vertices", &CollisionMesh::vertices).Field("triangles", &CollisionMesh::triangles);
}

void MeshCollider::Reflect(FieldTable<MeshCollider>& t) {
  t.Base<Collider>();
  t.Property<std::shared_ptr<const CollisionMesh>>(
      "sharedMesh", [](const MeshCollider& c) { return c.sharedMesh(); },
      [](MeshCollider& c, std::shared_ptr<const CollisionMesh> m) { c.SetSharedMesh(std::move(m)); });
  t.Property<bool>("convex", [](const MeshCollider& c) { return c.convex(); },
                   [](MeshCollider& c, bool v) { c.SetConvex(v); });
}
void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
  // Compares pointers, not contents, so an equal mesh in another object still causes a rebuild.
  if (mesh == mesh_) return;
  // Null is accepted and clears the mesh. The checks run before mesh_ is replaced, so a throw
  // keeps the old one.
  if (mesh) {
    for (int i : mesh->triangles) {
      if (i < 0 || size_t(i) >= mesh->vertices.size()) throw std::invalid_argument("collision mesh index out of range");
    }
    if (mesh->triangles.size() % 3 != 0) throw std::invalid_argument("collision mesh triangles must come in threes");
  }
  mesh_ = std::move(mesh);
  ShapeChanged();
}
void MeshCollider::SetConvex(bool value) {
  if (value == convex_) return;
  convex_ = value;
  // The hull and the triangle mesh are different shapes, so switching between them needs a
  // rebuild.
  ShapeChanged();
}

}  // namespace vexo
