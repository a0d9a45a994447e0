#pragma once
// A turret: while the car is in its range it turns its head towards it and,
// every `fireDelay` seconds of tracked time, plays its fire animation; the
// projectile leaves when the animation says so. A switch element: it may
// start off and be woken by a switch plate or a target's health phase.
#include <vector>

#include "engine/scene/Reflect.h"
#include "game/race/RaceCarMotion.h"
#include "engine/scene/Transform.h"
#include "game/core/PoolTemplate.h"
#include "game/core/Poolable.h"
#include "game/course/SwitchTarget.h"

namespace vexo {

class AnimationController;
class EnemyLauncher;
class Targetter;

class AttackAffector : public SwitchTarget {
 public:
  static void Reflect(FieldTable<AttackAffector>& t);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnReset() override;

  void OnAcquiredTarget(RaceCarMotion* car);
  void OnLostTarget();
  void FireProjectile();
  // The animation's moment of the shot.
  void Shoot();
  // The end of the fire animation: the head may turn again.
  void ExitShootAnim() { rotatable = true; }

  // --- authored
  PoolTemplate projectile;  // a Poolable template with an IProjectile
  float fireDelay = 1;
  float turnSpeed = 10;
  Ref<Targetter> targetter;
  Ref<Transform> aimHeader;
  Ref<Transform> firePoint;
  Ref<AnimationController> animController;

  // --- runtime
  Ref<RaceCarMotion> trackingTarget;
  std::vector<Ref<Poolable>> mProjectiles;  // fired since the last reset
  float fireCount = 0;
  bool rotatable = true;
  Ref<EnemyLauncher> mLauncher;

 private:
  Ref<AnimationController> relay_;
  EventToken firedToken_ = 0;
  EventToken endedToken_ = 0;
};

}  // namespace vexo
