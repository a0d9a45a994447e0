#pragma once
// The smaller parts of a turret: the relay between the fire animation and
// the turret logic, and the launchers that send a projectile off.
#include "engine/core/Event.h"
#include "engine/render/Animator.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace vexo {

class RaceCarMotion;

// Beside the turret's animation state machine. The fire animation calls
// OnFire at the moment of the shot and FireEnded at its end.
class AnimationController : public Behaviour {
 public:
  void Awake() override;

  // Sets the state machine's "Fire" trigger.
  void PlayFire();
  // Back to the default pose and state at once.
  void ResetAnimation();
  void OnFire() { onFired.Invoke(); }
  void FireEnded() { fireEnded.Invoke(); }

  // --- runtime
  Ref<Animator> animator;
  Event<> onFired;
  Event<> fireEnded;
};

class EnemyLauncher : public Behaviour {
 public:
  virtual void Launch(RaceCarMotion* target, GameObject* projectile, Transform* firingPoint) = 0;
};

// Fires straight out of the muzzle, whatever the target.
class EForwardLauncher : public EnemyLauncher {
 public:
  void Launch(RaceCarMotion* target, GameObject* projectile, Transform* firingPoint) override;
};

// Registers the animation events the turret's clips call.
void RegisterTurretAnimationEvents();

}  // namespace vexo
