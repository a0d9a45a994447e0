/*
 * Targetter events set or clear the tracked car, and Update works only while the switch is on and
 * a car is tracked: it turns the head, runs down the delay and fires. With an animation
 * controller, firing locks the head and starts the animation, whose events later call Shoot and
 * free the head. Shoot takes an instance from the pool, remembers it and hands it to the launcher,
 * so OnReset can send back the shots that are still active.
 */
#include "game/course/AttackAffector.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/course/Targetter.h"
#include "game/course/TurretParts.h"

namespace vexo {

void AttackAffector::Reflect(FieldTable<AttackAffector>& t) {
  t.Base<SwitchTarget>()
      .Field("projectile", &AttackAffector::projectile)
      .Field("fireDelay", &AttackAffector::fireDelay)
      .Field("turnSpeed", &AttackAffector::turnSpeed)
      .Field("targetter", &AttackAffector::targetter)
      .Field("aimHeader", &AttackAffector::aimHeader)
      .Field("firePoint", &AttackAffector::firePoint)
      .Field("animController", &AttackAffector::animController);
}

void AttackAffector::Awake() { mLauncher.Reset(GetComponent<EnemyLauncher>()); }

void AttackAffector::Start() {
  SwitchTarget::Start();
  if (targetter) {
    targetter->acquiredTarget.Subscribe(this, [this](RaceCarMotion* car) { OnAcquiredTarget(car); });
    targetter->lostTarget.Subscribe(this, [this] { OnLostTarget(); });
  }
  fireCount = fireDelay;
}

void AttackAffector::OnEnable() {
  if (!animController) return;
  // Remembers which controller the tokens came from, so OnDisable unsubscribes from that one even
  // if animController has been changed since.
  relay_ = animController;
  firedToken_ = animController->onFired.Subscribe(this, [this] { Shoot(); });
  endedToken_ = animController->fireEnded.Subscribe(this, [this] { ExitShootAnim(); });
}

void AttackAffector::OnDisable() {
  if (AnimationController* relay = relay_.get()) {
    relay->onFired.Unsubscribe(firedToken_);
    relay->fireEnded.Unsubscribe(endedToken_);
  }
  relay_.Reset();
}

void AttackAffector::OnAcquiredTarget(RaceCarMotion* car) { trackingTarget.Reset(car); }

void AttackAffector::OnLostTarget() { trackingTarget.Reset(); }

void AttackAffector::Update() {
  RaceCarMotion* car = trackingTarget.get();
  if (!mSwitch || !car) return;
  const float dt = Time::deltaTime();
  if (rotatable && aimHeader) {
    const Vector3 direction = car->transform()->position() - transform()->position();
    const Quaternion wanted = Quat::LookRotation(direction, Vec3::up);
    // With turnSpeed 10 and a 0.02 s frame the head covers a fifth of the remaining turn; the cap
    // at 1 keeps a long frame from overshooting.
    const Quaternion blended = Quat::Lerp(aimHeader->rotation(), wanted, std::min(1.0f, dt * turnSpeed));
    aimHeader->SetEulerAngles({0, Quat::ToEuler(blended).y, 0});
  }
  // Losing the car keeps the time left: if it leaves with 0.4 s to go, the shot comes 0.4 s after
  // tracking resumes.
  fireCount -= dt;
  if (fireCount <= 0) {
    FireProjectile();
    fireCount = fireDelay;
  }
}

void AttackAffector::FireProjectile() {
  if (!trackingTarget) return;
  rotatable = false;
  if (animController) {
    animController->PlayFire();
  } else {
    // Without an animation the shot leaves at once and the head is free again.
    Shoot();
    rotatable = true;
  }
}

void AttackAffector::Shoot() {
  if (!projectile) return;
  GameObject* instance = Poolable::TryGetPoolable(projectile);
  if (!instance) return;
  if (auto* pooled = instance->GetComponent<Poolable>()) mProjectiles.emplace_back(pooled);
  if (mLauncher) mLauncher->Launch(trackingTarget.get(), instance, firePoint ? firePoint.get() : transform());
}

void AttackAffector::OnReset() {
  SwitchTarget::OnReset();
  if (animController) animController->ResetAnimation();
  if (targetter) targetter->RemoveTarget();
  trackingTarget.Reset();
  fireCount = fireDelay;
  if (aimHeader) aimHeader->SetLocalEulerAngles(Vec3::zero);
  rotatable = true;
  for (const Ref<Poolable>& shot : mProjectiles) {
    // Shots destroyed or already switched off are skipped, so an instance that has gone back is
    // not returned again.
    if (shot && shot->gameObject()->activeSelf()) Poolable::TryPool(shot->gameObject(), false);
  }
  mProjectiles.clear();
}

}  // namespace vexo
