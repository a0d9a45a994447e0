#include "game/course/TurretParts.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/projectile/IProjectile.h"
#include "game/race/RaceCarMotion.h"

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

namespace {
constexpr float kBodyHalfHeight = 1.0f;
}  // namespace

// The head only turns about the vertical, so a shell fired straight along the
// barrel passes over or under a car that is lower or higher than the muzzle.
// It keeps the barrel's heading (a car that moves still dodges it) and is
// pitched to meet the car's body where that heading passes it.
void EForwardLauncher::Launch(RaceCarMotion* target, GameObject* projectile, Transform* firingPoint) {
  auto* flight = projectile ? projectile->GetComponent<projectile::IProjectile>() : nullptr;
  if (!flight || !firingPoint) return;
  const Vector3 muzzle = firingPoint->position();
  Vector3 direction = firingPoint->forward();
  Vector3 level(direction.x, 0, direction.z);
  if (target && Vec3::Magnitude(level) > 1e-3f) {
    level = Vec3::Normalized(level);
    const Vector3 toCar = target->transform()->position() - muzzle;
    const float ahead = Vec3::Dot(Vector3(toCar.x, 0, toCar.z), level);
    // Level while a level shot meets the car's body (within a metre of its
    // centre's height), so it also meets what stands in between at the
    // muzzle's height (a barrel); pitched when the car is higher or lower.
    const float rise = Mathf::Clamp(0.0f, toCar.y - kBodyHalfHeight, toCar.y + kBodyHalfHeight);
    if (ahead > 0.5f) direction = Vec3::Normalized(level * ahead + Vector3(0, rise, 0));
  }
  flight->FireInDirection(muzzle, direction);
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
