/*
 * Connects turret logic with its animation and projectiles. PlayFire starts the fire animation,
 * whose OnFire and FireEnded events come back through the handlers registered here, while the
 * launcher sends a projectile along the firing point's forward direction.
 */
#include "game/course/TurretParts.h"

#include "engine/scene/GameObject.h"
#include "game/projectile/IProjectile.h"

namespace vexo {

void AnimationController::Awake() { animator.Reset(GetComponent<Animator>()); }

void AnimationController::PlayFire() {
  if (animator) animator->SetTrigger("Fire");
}

void AnimationController::ResetAnimation() {
  if (!animator) return;
  animator->Rebind();
  // Evaluating with no time step applies the rebound pose now, without advancing the animation.
  animator->Evaluate(0);
}

void EForwardLauncher::Launch(RaceCarMotion*, GameObject* projectile, Transform* firingPoint) {
  auto* flight = projectile ? projectile->GetComponent<projectile::IProjectile>() : nullptr;
  // A null projectile, one without an IProjectile component or a null firing point launches
  // nothing.
  if (!flight || !firingPoint) return;
  flight->FireInDirection(firingPoint->position(), firingPoint->forward());
}

void RegisterTurretAnimationEvents() {
  // Handlers add up: registering twice would fire every shot twice.
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterAnimationEvent<AnimationController>("OnFire", &AnimationController::OnFire);
  RegisterAnimationEvent<AnimationController>("FireEnded", &AnimationController::FireEnded);
}

}  // namespace vexo
