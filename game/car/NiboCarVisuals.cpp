/*
 * Turns the car controller's physics state into what the player sees: model pose, wheel motion,
 * particles and the see-through look of invisible mode. Start clears leftover particles, collects
 * the renderers and seeds the smoothed tilt; each Update then reads the controller and drives the
 * rest from it. The smoothed tilt, air pitch, wheel spin and wheel turn carry over between frames,
 * so each frame moves them on from the last. The bike variant leans its body instead of turning
 * its wheels, and a separate small component plays drift particles from the object's heading
 * alone, without a controller.
 */
#include "game/car/NiboCarVisuals.h"

#include "engine/render/Material.h"
#include "engine/time/Time.h"
#include "game/car/NiboCarController.h"
#include "game/core/Utility.h"

namespace vexo {

void NiboCarVisuals::Reflect(FieldTable<NiboCarVisuals>& t) {
  using V = NiboCarVisuals;
  t.Field("carController", &V::carController)
      .Field("vehicleContainer", &V::vehicleContainer)
      .Field("firePoint", &V::firePoint)
      .Field("wheelsSpinForce", &V::wheelsSpinForce)
      .Field("wheelsMaxTurnAngle", &V::wheelsMaxTurnAngle)
      .Field("wheelsTurnSmoothing", &V::wheelsTurnSmoothing)
      .Field("vehicleBody", &V::vehicleBody)
      .Field("wheelsFront", &V::wheelsFront)
      .Field("wheelsBack", &V::wheelsBack)
      .Field("rotatePitch", &V::rotatePitch)
      .Field("rotateRoll", &V::rotateRoll)
      .Field("airPitchMax", &V::airPitchMax)
      .Field("airPitchSpeed", &V::airPitchSpeed)
      .Field("airPitchSpeedGrounded", &V::airPitchSpeedGrounded)
      .Field("minSideFrictionVelocity", &V::minSideFrictionVelocity)
      .Field("particlesSideFriction", &V::particlesSideFriction)
      .Field("minSideCollisionForce", &V::minSideCollisionForce)
      .Field("particlesSideCollision", &V::particlesSideCollision)
      .Field("minLandingForce", &V::minLandingForce)
      .Field("particlesLanding", &V::particlesLanding)
      .Field("minDriftingSpeed", &V::minDriftingSpeed)
      .Field("particlesDrifting", &V::particlesDrifting)
      .Field("particlesBoost", &V::particlesBoost)
      .Field("particlesInivisble", &V::particlesInivisble)
      .Field("rotationSmoothingOnGround", &V::rotationSmoothingOnGround)
      .Field("rotationSmoothingInAir", &V::rotationSmoothingInAir)
      .Field("invisibleModeAlpha", &V::invisibleModeAlpha)
      .Field("invisibleRimColor", &V::invisibleRimColor);
}

void NiboCarVisuals::initalize() {
  if (carController) carController->ResetController();
}

// Stop alone may leave particles already in the air, so each system is also cleared. Unassigned
// systems are skipped.
void NiboCarVisuals::stopAllParticles() {
  for (ParticleSystem* p : {particlesSideFriction.get(), particlesSideCollision.get(), particlesLanding.get(),
                            particlesDrifting.get(), particlesBoost.get()}) {
    if (!p) continue;
    p->Stop();
    p->Clear();
  }
}

float NiboCarVisuals::LocalSpeed() const { return carController ? carController->getLocalSpeed() : 0.0f; }

// Sideways speed without its sign, as a share of top speed: 5 either way at a top speed of 20
// gives 0.25. Gives 0 without a car.
float NiboCarVisuals::SpeedDelta() const {
  return carController ? std::abs(carController->rightVelocity) / carController->getMaxSpeed() : 0.0f;
}

void NiboCarVisuals::Start() {
  stopAllParticles();
  // Emptied first so that a repeated call doesn't list a renderer twice.
  rederers.clear();
  if (vehicleContainer) {
    for (MeshRenderer* r : vehicleContainer->GetComponentsInChildren<MeshRenderer>(false)) rederers.emplace_back(r);
  }
  // Without this seed the model would ease in from the field's initial rotation on the first
  // frames.
  if (carController) groundRotationSmooth = carController->groundRotation;
}

void NiboCarVisuals::Update() {
  NiboCarController* car = carController.get();
  if (!car || !car->gameObject()->activeInHierarchy()) return;
  const float t = Time::deltaTime();

  if (Transform* model = vehicleContainer.get()) {
    // The last step read the ground frame before it turned the car: its tilt
    // goes onto the heading the body has now, so the model turns with the
    // body and not one step after it. Only pitch and roll are smoothed.
    const Vector3 ground = Quat::ToEuler(car->groundRotation);
    const float heading = Quat::ToEuler(car->getBodyRotation()).y;
    const Vector3 smooth = Quat::ToEuler(groundRotationSmooth);
    // Last frame's smoothed tilt on the current heading. Both ends of the Slerp share that
    // heading, so turning is never delayed by the smoothing.
    const Quaternion start = Quat::Euler(smooth.x, heading, smooth.z);
    const float r = car->onGround ? rotationSmoothingOnGround : rotationSmoothingInAir;
    // The share of the remaining tilt to cover this frame: a rate of 10 at 0.02 s gives 0.2. The
    // clamp stops a long frame from overshooting, and a rate of 0 or less snaps straight to the
    // target.
    const float f = r > 0 ? Mathf::Clamp01(t * r) : 1.0f;
    groundRotationSmooth = Quat::Slerp(start, Quat::Euler(ground.x, heading, ground.z), f);
    Vector3 e = Quat::ToEuler(groundRotationSmooth);
    // The switches flatten only the shown angles; groundRotationSmooth keeps the full tilt. The
    // air pitch is added later, so it still shows with rotatePitch off.
    if (!rotatePitch) e.x = 0;
    if (!rotateRoll) e.z = 0;
    if (car->onGround) {
      // Eases back to 0 on the ground and towards airPitchMax in the air. With a maximum of 10, a
      // speed of 2 and 0.05 s frames, it goes 0, 1, 1.9. Here a speed of 0 freezes the value
      // instead of snapping it.
      pitchModifier -= pitchModifier * Mathf::Clamp01(t * airPitchSpeedGrounded);
    } else {
      pitchModifier += (airPitchMax - pitchModifier) * Mathf::Clamp01(t * airPitchSpeed);
    }
    // Nose up is a negative pitch.
    model->SetRotation(Quat::Euler(e.x - pitchModifier, e.y, e.z));
    model->SetPosition(car->getBodyPosition());
  }

  RotateWheel(t);

  if (ParticleSystem* drift = particlesDrifting.get()) {
    // Sliding in the air doesn't count as drifting. The isPlaying checks mean Play and Stop are
    // called only on a change, not every frame.
    if (std::abs(car->rightVelocity) > minDriftingSpeed && car->onGround) {
      isDrifting = true;
      if (!drift->isPlaying()) drift->Play();
    } else {
      isDrifting = false;
      if (drift->isPlaying()) drift->Stop();
    }
  }
  if (ParticleSystem* p = particlesSideCollision.get(); p && car->hasHitSide(minSideCollisionForce)) {
    // Moved before playing, so the burst starts at the point of contact.
    p->transform()->SetPosition(car->getSideHitPosition());
    p->Play();
  }
  if (ParticleSystem* p = particlesLanding.get(); p && car->hasHitGround(minLandingForce)) p->Play();
  if (ParticleSystem* p = particlesSideFriction.get()) {
    if (car->isHittingSide() && car->groundVelocity > minSideFrictionVelocity) {
      // Set every frame while the contact lasts, so the effect slides along with it; only Play is
      // guarded.
      p->transform()->SetPosition(car->getSideHitPosition());
      if (!p->isPlaying()) p->Play();
    } else if (p->isPlaying()) {
      p->Stop();
    }
  }
  if (ParticleSystem* p = particlesBoost.get()) {
    if (car->boostMultiplier > 1) {
      if (!p->isPlaying()) p->Play();
    } else if (p->isPlaying()) {
      p->Stop();
    }
  }

  // invisibleMode remembers what is applied, so materials are changed only on entering and
  // leaving. A count going 1, 2, 1 changes nothing further; the look ends once it is back to 0.
  if (!invisibleMode && car->invisibleCount > 0) {
    invisibleMode = true;
    for (auto& r : rederers) {
      // A renderer gathered in Start may be gone by now.
      if (!r) continue;
      for (Material* m : r->materials()) {
        // Only the opacity changes: our car models are coloured by their materials, not by textures.
        Color c = m->color();
        c.a = invisibleModeAlpha;
        m->SetColor(c);
        m->SetColor("_RimColor", invisibleRimColor);
        Utility::SetupMaterialWithBlendMode(m, Utility::BlendMode::Transparent);
      }
    }
    if (particlesInivisble) particlesInivisble->Play();
  } else if (invisibleMode && car->invisibleCount <= 0) {
    invisibleMode = false;
    for (auto& r : rederers) {
      if (!r) continue;
      for (Material* m : r->materials()) {
        Color c = m->color();
        // Fixed values are put back, not saved ones, so the car's materials are expected to be
        // opaque with no rim colour of their own.
        c.a = 1;
        m->SetColor(c);
        m->SetColor("_RimColor", Color(0, 0, 0, 0));
        Utility::SetupMaterialWithBlendMode(m, Utility::BlendMode::Opaque);
      }
    }
    if (particlesInivisble) particlesInivisble->Stop();
  }
}

void NiboCarVisuals::RotateWheel(float delta) {
  NiboCarController* car = carController.get();
  if (!car) return;
  // Spin builds up with distance covered, and reversing turns it backwards: speed 10 over 0.02 s
  // with a force of 50 adds 10.
  wheelSpin += car->forwardVelocity * delta * wheelsSpinForce;
  const float s = wheelsTurnSmoothing > 0 ? Mathf::Clamp01(wheelsTurnSmoothing * delta) : 1.0f;
  // Eases towards the steered angle. At full steering, a maximum of 30 and s of 0.2, it goes 0, 6,
  // 10.8. A smoothing of 0 or less jumps there at once.
  wheelRotation = Mathf::Lerp(wheelRotation, car->inputSteering * wheelsMaxTurnAngle, s);
  for (auto& w : wheelsFront) {
    if (w) w->SetLocalRotation(Quat::Euler(wheelSpin, wheelRotation, 0));
  }
  for (auto& w : wheelsBack) {
    if (w) w->SetLocalRotation(Quat::Euler(wheelSpin, 0, 0));
  }
}

// Spin and steering are eased as for the car, but both wheel lists only roll. The eased angle goes
// to the body as a lean with its sign flipped, so steering 1 with a maximum of 30 settles at a
// roll of -30.
void NiboBikeVisuals::RotateWheel(float delta) {
  NiboCarController* car = carController.get();
  if (!car) return;
  wheelSpin += car->forwardVelocity * delta * wheelsSpinForce;
  const float s = wheelsTurnSmoothing > 0 ? Mathf::Clamp01(wheelsTurnSmoothing * delta) : 1.0f;
  wheelRotation = Mathf::Lerp(wheelRotation, car->inputSteering * wheelsMaxTurnAngle, s);
  for (auto* list : {&wheelsFront, &wheelsBack}) {
    for (auto& w : *list) {
      if (w) w->SetLocalRotation(Quat::Euler(wheelSpin, 0, 0));
    }
  }
  if (vehicleBody) vehicleBody->SetLocalRotation(Quat::Euler(0, 0, -wheelRotation));
}

void SimpleCarParticles::Reflect(FieldTable<SimpleCarParticles>& t) {
  t.Field("draftThreshold", &SimpleCarParticles::draftThreshold)
      .Field("particlesDrifting", &SimpleCarParticles::particlesDrifting);
}

void SimpleCarParticles::Start() {
  if (particlesDrifting) {
    particlesDrifting->Stop();
    particlesDrifting->Clear();
  }
  // The reference heading, taken once; FixedUpdate measures every later turn against it.
  initForward = transform()->forward();
}

void SimpleCarParticles::FixedUpdate() {
  ParticleSystem* p = particlesDrifting.get();
  if (!p) return;
  // The cosine of the angle to the starting heading, sign dropped: 1 when facing along or straight
  // against it, 0 at a right angle. With a threshold of 0.9, a turn of 30 degrees gives 0.87 and
  // plays the particles, while 20 degrees gives 0.94 and stops them.
  const float d = std::abs(Vec3::Dot(initForward, transform()->forward()));
  if (d <= draftThreshold) {
    if (!p->isPlaying()) p->Play();
  } else if (p->isPlaying()) {
    p->Stop();
  }
}

}  // namespace vexo
