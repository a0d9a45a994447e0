/*
 * Ties a pooled trail object to the shots of a sibling projectile. Awake subscribes to the
 * projectile's fired event, OnFired takes a trail and places it, Update copies the position
 * across, and OnDisable drops the reference without touching the trail itself. A shot that gets no
 * trail leaves `spawnedTrail` as it was.
 */
#include "game/projectile/ProjectileEffect.h"

#include "engine/scene/GameObject.h"
#include "game/core/Poolable.h"

namespace vexo::projectile {

void ProjectileEffect::Reflect(FieldTable<ProjectileEffect>& t) {
  t.Field("trailTemplate", &ProjectileEffect::trailTemplate).Field("followTransform", &ProjectileEffect::followTransform);
}

void ProjectileEffect::Awake() {
  IProjectile* projectile = gameObject()->GetComponent<IProjectile>();
  if (!projectile) return;
  projectile_.Reset(dynamic_cast<Component*>(projectile));
  // The listener holds a Ref instead of a bare `this`, so an event raised after this component is
  // gone does nothing.
  Ref<ProjectileEffect> self(this);
  firedToken_ = projectile->AddFiredListener([self] {
    if (self) self->OnFired();
  });
}

void ProjectileEffect::OnDestroy() {
  // The projectile may have gone first when the whole object is destroyed.
  if (auto* projectile = dynamic_cast<IProjectile*>(projectile_.get())) projectile->RemoveFiredListener(firedToken_);
  projectile_.Reset();
}

void ProjectileEffect::OnFired() {
  if (!trailTemplate) return;
  GameObject* trail = Poolable::TryGetPoolable(trailTemplate);
  if (!trail) return;
  Transform* follow = followTransform ? followTransform.get() : transform();
  // Detached before the pose is set, so no parent's movement carries the trail along.
  trail->transform()->SetParent(nullptr);
  trail->transform()->SetPositionAndRotation(follow->position(), follow->rotation());
  spawnedTrail.Reset(trail);
}

void ProjectileEffect::Update() {
  if (!spawnedTrail) return;
  Transform* follow = followTransform ? followTransform.get() : transform();
  spawnedTrail->transform()->SetPosition(follow->position());
}

void ProjectileEffect::OnDisable() { spawnedTrail.Reset(); }

}  // namespace vexo::projectile
