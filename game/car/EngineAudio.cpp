/*
 * Mixes the car's sound loops each frame from its speed, its drift and the ground under it, and
 * plays the blast when the body reports an explosion. Awake finds the visuals, so it has to run
 * before OnEnable subscribes through them and before Update reads them. Update takes speed and
 * drift from the visuals, and ground and movement state from their controller. The driftPlaying
 * flag carries over between frames so that a running screech is not started again.
 */
#include "game/car/EngineAudio.h"

#include <cmath>

#include "engine/time/Time.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarExplosiveBody.h"
#include "game/car/NiboCarVisuals.h"

namespace vexo {

void EngineAudio::Reflect(FieldTable<EngineAudio>& t) {
  using E = EngineAudio;
  t.Field("idleSound", &E::idleSound)
      .Field("runningSoundSnow", &E::runningSoundSnow)
      .Field("runningSoundIce", &E::runningSoundIce)
      .Field("drift", &E::drift)
      .Field("runningSoundMaxVolume", &E::runningSoundMaxVolume)
      .Field("runningSoundMaxPitch", &E::runningSoundMaxPitch)
      .Field("explosion", &E::explosion);
}

void EngineAudio::Awake() { car.Reset(GetComponentInParent<NiboCarVisuals>(true)); }

void EngineAudio::OnEnable() {
  if (!car) return;
  if (auto* body = car->GetComponent<NiboCarExplosiveBody>()) {
    blastToken_ = body->OnExplode.Subscribe(this, [this] { Blast(); });
    blastSource_.Reset(body);
  }
}

void EngineAudio::OnDisable() {
  // Unsubscribes from the very body OnEnable subscribed to, even if car has changed since. With
  // none stored the cast gives null and nothing happens.
  if (auto* body = dynamic_cast<NiboCarExplosiveBody*>(blastSource_.get())) body->OnExplode.Unsubscribe(blastToken_);
  blastSource_.Reset();
}

void EngineAudio::Blast() {
  if (explosion) explosion->Play();
}

void EngineAudio::StopDrift() {
  driftPlaying = false;
  if (drift) drift->Stop();
}

void EngineAudio::Start() {
  if (idleSound) idleSound->volume = 0.6f;
  if (drift) drift->volume = 0;
  SetRunningNote(true, 0.1f, 0.3f);
}

void EngineAudio::SetRunningNote(bool snow, float v, float p) {
  AudioSource* on = snow ? runningSoundSnow.get() : runningSoundIce.get();
  AudioSource* off = snow ? runningSoundIce.get() : runningSoundSnow.get();
  if (on) {
    on->volume = v;
    on->pitch = p;
  }
  // Turned down rather than stopped, so a change of ground swaps the notes without restarting a
  // loop.
  if (off) off->volume = 0;
}

void EngineAudio::Update() {
  NiboCarVisuals* visuals = car.get();
  NiboCarController* controller = visuals ? visuals->carController.get() : nullptr;
  const float s = visuals ? visuals->LocalSpeed() : 0.0f;
  // While drifting, a SpeedDelta of 0.5 gives a screech volume of 0.6.
  const float d = visuals && visuals->IsDrifting() ? Mathf::Clamp01(1.2f * visuals->SpeedDelta()) : 0.0f;
  const bool snow = controller ? controller->getSurfaceType() == SurfaceType::Base : false;
  const bool onSurface = controller && controller->onGround && controller->hitSurface;
  const bool canMove = controller && controller->CanMove();

  if (!canMove) {
    if (runningSoundSnow) runningSoundSnow->volume = 0;
    if (runningSoundIce) runningSoundIce->volume = 0;
    StopDrift();
    return;
  }
  if (!onSurface) {
    StopDrift();
    return;
  }
  // The hum falls from 0.6 at rest to 0.3 at s = 0.125 and is silent at s = 0.25.
  if (idleSound) idleSound->volume = Mathf::Lerp(0.6f, 0, 4 * s);
  const float v = Mathf::Lerp(0.1f, runningSoundMaxVolume, 1.2f * s);
  const float p = Mathf::Lerp(0.3f, runningSoundMaxPitch, s + 0.1f * std::sin(Time::time()));
  if (drift) drift->volume = d;
  // Play and Stop run only when drifting begins or ends; calling Play each frame would keep
  // restarting the screech.
  if (driftPlaying && d == 0) {
    StopDrift();
  } else if (!driftPlaying && d > 0) {
    driftPlaying = true;
    if (drift) drift->Play();
  }
  SetRunningNote(snow, v, p);
}

void EngineAudio::PauseAudio() {
  for (auto* src : {idleSound.get(), runningSoundSnow.get(), runningSoundIce.get(), drift.get(), explosion.get()}) {
    if (src) src->Pause();
  }
}

void EngineAudio::UnPauseAudio() {
  for (auto* src : {idleSound.get(), runningSoundSnow.get(), runningSoundIce.get(), drift.get(), explosion.get()}) {
    if (src) src->UnPause();
  }
}

}  // namespace vexo
