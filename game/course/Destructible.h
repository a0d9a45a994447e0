#pragma once
// Debris: a pooled template of loose rigid pieces that is put back into its
// assembled shape, placed where something was destroyed and blown apart.
//
//   if (Destructible* debris = Destructible::Spawn(tmpl, position, rotation)) debris->Bomb();
//
// The template returns itself to its pool by its own timed return.
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "game/core/PoolTemplate.h"
#include "game/race/RaceBurst.h"

namespace vexo {

class DestructiblePiece : public Behaviour {
 public:
  void Awake() override;
  // Back to where it was made, unturned and at rest.
  void ResetPiece();
  void ForceOut(float forceValue, const Vector3& position, float radius);

  // --- runtime
  Ref<Rigidbody> body;
  Vector3 startingLocalPosition{0};
};

class Destructible : public RaceBurst {
 public:
  static void Reflect(FieldTable<Destructible>& t);

  void Awake() override;
  // Every piece back in place.
  void Reset();
  // Blows the pieces away from this object's position.
  void Bomb() override;
  void ResetPiece() override { Reset(); }

  // An instance of `tmpl` (from its pool), reset and placed; null when the
  // template makes nothing or carries no Destructible.
  static Destructible* Spawn(const PoolTemplate& tmpl, const Vector3& position, const Quaternion& rotation);

  // --- authored
  float force = 0;
  float radius = 0;

  // --- runtime
  std::vector<Ref<DestructiblePiece>> piece;  // the active pieces below it, at Awake
};

}  // namespace vexo
