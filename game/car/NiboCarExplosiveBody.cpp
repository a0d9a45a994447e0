/*
 * Swaps the drivable car for loose parts when it blows up and swaps it back for a respawn. Prepare
 * records the pose of each part once and hides their container; explode reveals the container at
 * the car's pose, switches the car off and throws the parts. A respawn takes two calls in order:
 * restore puts the parts back and clears the exploded flag while the car stays inactive, then
 * TransportToRestorePosition switches the model and the car on again.
 */
#include "game/car/NiboCarExplosiveBody.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/race/RaceHost.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarVisuals.h"

namespace vexo {

void NiboCarExplosiveBody::Reflect(FieldTable<NiboCarExplosiveBody>& t) {
  using E = NiboCarExplosiveBody;
  t.Field("carController", &E::carController)
      .Field("visuals", &E::visuals)
      .Field("partsContainer", &E::partsContainer)
      .Field("explosionForce", &E::explosionForce)
      .Field("explosionTorque", &E::explosionTorque)
      .Field("blastEffects", &E::blastEffects);
}

void NiboCarExplosiveBody::Start() { Prepare(); }

void NiboCarExplosiveBody::initalize() {
  if (auto* v = gameObject()->GetComponent<NiboCarVisuals>()) v->initalize();
}

void NiboCarExplosiveBody::PlaceController(const Vector3& position, const Quaternion& rotation) {
  NiboCarController* car = carController.get();
  if (!car) return;
  car->ResetController();
  car->transform()->SetPositionAndRotation(position, rotation);
  // The body itself too: the transform write reaches it only at the next sync.
  if (Rigidbody* body = car->getBody()) {
    body->SetPosition(position);
    body->SetRotation(rotation);
  }
}

// Falls back on this object's own transform, so there is a target even without a controller.
Transform* NiboCarExplosiveBody::FollowTarget() {
  NiboCarController* car = carController.get();
  return car ? car->transform() : transform();
}

// Does its work once, from Start or from the first explode, whichever comes first. A second pass
// would record the poses of parts that have already flown, and restore would then put them back in
// the wrong places.
void NiboCarExplosiveBody::Prepare() {
  if (started_) return;
  started_ = true;
  originalPositions.clear();
  carParts.clear();
  if (GameObject* parts = partsContainer.get()) {
    for (Rigidbody* rb : parts->GetComponentsInChildren<Rigidbody>(false)) {
      carParts.push_back(Ref<Rigidbody>(rb));
      originalPositions.emplace_back(rb->transform());
    }
    parts->SetActive(false);
  }
}

bool NiboCarExplosiveBody::hasExploded() const {
  if (exploded) return true;
  RaceHost* host = RaceHost::Current();
  return host && host->CurrentGameState() != GameState::Play;
}

void NiboCarExplosiveBody::explode(bool fell) {
  // A car blown up in its very first frame has not recorded its parts yet.
  Prepare();
  exploded = true;
  fell_ = fell;
  NiboCarController* car = carController.get();
  if (car) car->ResetController();
  if (visuals) visuals->SetActive(false);
  if (GameObject* parts = partsContainer.get()) {
    parts->SetActive(true);
    if (car) parts->transform()->SetPositionAndRotation(car->transform()->position(), car->transform()->rotation());
  }
  if (car) car->gameObject()->SetActive(false);
  // Needs the container active and already at the car's pose, so that the parts fly off from where
  // the car was.
  BlowApart(carParts, explosionForce, explosionTorque);
  for (const auto& effect : blastEffects) {
    if (ParticleSystem* p = effect.get()) {
      p->Clear();
      p->Play();
    }
  }
  OnExplode.Invoke();
}

void NiboCarExplosiveBody::restore() {
  for (const auto& original : originalPositions) original.restore();
  NiboCarController* car = carController.get();
  if (car) car->ResetController();
  if (partsContainer) partsContainer->SetActive(false);
  if (car) {
    car->transform()->SetPosition(tempRestorePosition);
    if (spawnPoint) car->transform()->SetRotation(spawnPoint->rotation());
  }
  exploded = false;
}

void NiboCarExplosiveBody::TransportToRestorePosition() {
  if (visuals) visuals->SetActive(true);
  NiboCarController* car = carController.get();
  if (!car) return;
  car->gameObject()->SetActive(true);
  // Only the position is written: restore has already given the car the spawn point's rotation.
  if (spawnPoint) car->transform()->SetPosition(spawnPoint->position());
}

}  // namespace vexo
