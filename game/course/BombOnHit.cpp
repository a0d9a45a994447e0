/*
 * Looks for RaceCarMotion on the hit collider's own object; a hit on an object without one does
 * nothing.
 */
#include "game/course/BombOnHit.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/race/RaceCarMotion.h"

namespace vexo {

void BombOnHit::OnHit(Collider& other, const Vector3&) {
  auto* car = other.gameObject()->GetComponent<RaceCarMotion>();
  if (car && !car->IsInvisible()) car->Bomb();
}

}  // namespace vexo
