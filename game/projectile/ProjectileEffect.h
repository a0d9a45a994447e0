#pragma once
// Drags a trail effect behind a projectile: each time the projectile is fired
// a trail is taken from its pool at `followTransform` and then follows its
// position (not its rotation). The trail is let go when the projectile is
// switched off; it ends by its own timed return.
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "game/core/PoolTemplate.h"
#include "game/projectile/IProjectile.h"

namespace vexo::projectile {

class ProjectileEffect : public Behaviour {
 public:
  static void Reflect(FieldTable<ProjectileEffect>& t);

  void Awake() override;
  void OnDestroy() override;
  virtual void OnFired();
  void Update() override;
  void OnDisable() override;

  // --- authored
  PoolTemplate trailTemplate;
  Ref<Transform> followTransform;

  // --- runtime
  Ref<GameObject> spawnedTrail;

 private:
  Ref<Component> projectile_;  // the sibling that is the IProjectile
  EventToken firedToken_ = 0;
};

}  // namespace vexo::projectile
