/*
 * Listens for the death of the Targetable on the same object and answers by spawning debris at its
 * own position and rotation, scaling it and blowing it apart.
 */
#include "game/course/DestructibleObstacle.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/course/Destructible.h"
#include "game/course/Targetable.h"

namespace vexo {

void DestructibleObstacle::Reflect(FieldTable<DestructibleObstacle>& t) {
  t.Field("destructible", &DestructibleObstacle::destructible)
      .Field("destructibleScale", &DestructibleObstacle::destructibleScale);
}

void DestructibleObstacle::Awake() {
  targetable.Reset(GetComponent<Targetable>());
  if (targetable) diedToken_ = targetable->OnDied.Subscribe(this, [this] { DestroyObstacle(); });
}

void DestructibleObstacle::OnDestroy() {
  if (targetable) targetable->OnDied.Unsubscribe(diedToken_);
}

void DestructibleObstacle::DestroyObstacle() {
  Destructible* debris = Destructible::Spawn(destructible, transform()->position(), transform()->rotation());
  if (!debris) return;
  // Scaling comes before Bomb because it moves the pieces relative to the centre. The debris's
  // blast radius is passed on unscaled.
  debris->transform()->SetLocalScale(Vector3(destructibleScale));
  debris->Bomb();
}

}  // namespace vexo
