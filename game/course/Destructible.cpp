/*
 * Each piece remembers its local pose position when it wakes, and the root gathers the pieces
 * below it. Spawn takes an instance from the pool, reassembles it and places it. Bomb then pushes
 * every piece away from the root, so it must follow the placement.
 */
#include "game/course/Destructible.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Poolable.h"

namespace vexo {

void DestructiblePiece::Awake() {
  body.Reset(GetComponent<Rigidbody>());
  startingLocalPosition = transform()->localPosition();
}

void DestructiblePiece::ResetPiece() {
  transform()->SetLocalPosition(startingLocalPosition);
  transform()->SetLocalEulerAngles(Vec3::zero);
  // A reused piece would otherwise keep the speed of its last burst.
  if (Rigidbody* rb = body.get()) {
    // Both velocities are cleared, or the piece would drift or spin out of its assembled shape
    // before the next push.
    rb->SetVelocity(Vec3::zero);
    rb->SetAngularVelocity(Vec3::zero);
  }
}

void DestructiblePiece::ForceOut(float forceValue, const Vector3& position, float radius) {
  if (Rigidbody* rb = body.get()) rb->AddExplosionForce(forceValue, position, radius, 0, ForceMode::Force);
}

void Destructible::Reflect(FieldTable<Destructible>& t) {
  t.Field("force", &Destructible::force).Field("radius", &Destructible::radius);
}

void Destructible::Awake() {
  piece.clear();
  for (DestructiblePiece* p : GetComponentsInChildren<DestructiblePiece>()) piece.emplace_back(p);
}

void Destructible::Reset() {
  for (const Ref<DestructiblePiece>& p : piece) {
    if (p) p->ResetPiece();
  }
}

void Destructible::Bomb() {
  const Vector3 center = transform()->position();
  for (const Ref<DestructiblePiece>& p : piece) {
    if (p) p->ForceOut(force, center, radius);
  }
}

Destructible* Destructible::Spawn(const PoolTemplate& tmpl, const Vector3& position, const Quaternion& rotation) {
  if (!tmpl) return nullptr;
  auto* debris = Poolable::TryGetPoolable<Destructible>(tmpl);
  if (!debris) return nullptr;
  // Pieces are reset in local space, so the whole assembled shape then follows the root to its new
  // place.
  debris->Reset();
  debris->transform()->SetPositionAndRotation(position, rotation);
  return debris;
}

}  // namespace vexo
