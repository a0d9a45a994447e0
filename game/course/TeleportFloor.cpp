/*
 * Carries whatever enters the pad's trigger to the position of targetTransform, leaving its
 * rotation alone. An entry while the switch is on moves the object, plays an effect at both ends,
 * signals the camera and then counts the use. With usePortalCount, enough uses disable the
 * collider until OnReset clears the count and enables it again.
 */
#include "game/course/TeleportFloor.h"

#include "engine/scene/GameObject.h"
#include "game/core/Poolable.h"
#include "game/race/RaceCamera.h"
#include "game/race/RaceCarMotion.h"

namespace vexo {

void TeleportFloor::Reflect(FieldTable<TeleportFloor>& t) {
  t.Base<SwitchTarget>()
      .Field("targetTransform", &TeleportFloor::targetTransform)
      .Field("portalParticle", &TeleportFloor::portalParticle)
      .Field("blinkEffect", &TeleportFloor::blinkEffect)
      .Field("initalizeVelocity", &TeleportFloor::initalizeVelocity)
      .Field("usePortalCount", &TeleportFloor::usePortalCount)
      .Field("portalCount", &TeleportFloor::portalCount)
      .Field("sfxSource", &TeleportFloor::sfxSource);
}

void TeleportFloor::Awake() { mCollider.Reset(GetComponent<Collider>()); }

void TeleportFloor::OnTriggerEnter(Collider& other) {
  // Returning here leaves count untouched, so entries while switched off or without a target use
  // nothing up.
  if (!mSwitch || !targetTransform) return;
  const Vector3 arrival = targetTransform->position();
  GameObject* entering = other.gameObject();
  // Read before the move; afterwards both flashes would appear at the arrival point.
  const Vector3 departure = entering->transform()->position();
  entering->transform()->SetPosition(arrival);
  if (initalizeVelocity) {
    if (auto* car = entering->GetComponent<RaceCarMotion>()) car->clearVelocity();
  }

  // Without its effect the portal still moves, counts and tells the camera
  // to cut; only the effect and its sound are missing.
  // A flash where the car went in and one where it comes out.
  GameObject* blink = nullptr;
  for (const Vector3& at : {departure, arrival}) {
    GameObject* effect = blinkEffect ? Poolable::TryGetPoolable(blinkEffect) : nullptr;
    if (!effect) continue;
    blink = effect;
    // Places the emitter's own transform, not the effect's root, so an offset between them cannot
    // shift the flash.
    if (auto* particles = effect->GetComponentInChildren<ParticleSystem>()) {
      particles->transform()->SetPosition(at);
      particles->Play();
    } else {
      effect->transform()->SetPosition(at);
    }
  }
  RaceCamera::skipFollowing().Invoke();

  if (usePortalCount) {
    ++count;
    // With portalCount 2, the first entry makes count 1 and the second makes it 2, which closes
    // the portal. Zero or less closes it after one use.
    if (count >= portalCount) {
      if (mCollider) mCollider->SetEnabled(false);
      if (portalParticle) portalParticle->Stop();
    }
  }
  if (blink && sfxSource) sfxSource->PlaySound();
}

void TeleportFloor::OnReset() {
  SwitchTarget::OnReset();
  if (usePortalCount) {
    count = 0;
    if (mCollider) mCollider->SetEnabled(true);
    if (portalParticle) portalParticle->Play();
  }
}

void TeleportFloor::OnStop() {
  SwitchTarget::OnStop();
  if (mCollider) mCollider->SetEnabled(false);
  if (portalParticle) portalParticle->Stop();
}

}  // namespace vexo
