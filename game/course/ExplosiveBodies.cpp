/*
 * Both bodies record their parts and rest poses once in Start, while the container is active, and
 * then hide it. An explosion hides the intact look, moves the container to where the body is and
 * kicks the recorded parts. A restore runs this backwards: poses first, then the look, then the
 * container is hidden. One body is driven by its target's death and a course reset, the other by
 * outside calls to explode and restore, which also halt and restart its path.
 */
#include "game/course/ExplosiveBodies.h"

#include "engine/scene/GameObject.h"
#include "game/course/PathFollower.h"
#include "game/course/Targetable.h"

namespace vexo {

namespace {

// The bodies on the active objects of `container` and below, with their rest poses.
void RecordParts(GameObject* container, std::vector<Ref<Rigidbody>>& bodies, std::vector<OriginalPosition>& poses) {
  // The lists are refilled in step, one pose per body, and stay empty for a null container, so
  // later loops over them do nothing.
  bodies.clear();
  poses.clear();
  if (!container) return;
  for (Rigidbody* rb : container->GetComponentsInChildren<Rigidbody>()) {
    bodies.emplace_back(rb);
    poses.emplace_back(rb->transform());
  }
}

void ShowParts(GameObject* container, const Vector3& position, const Quaternion& rotation) {
  // The caller must pass a non-null container. It is switched on before the parts are kicked, so
  // that the forces reach active bodies.
  container->SetActive(true);
  container->transform()->SetPositionAndRotation(position, rotation);
}

}  // namespace

// ---------------------------------------------------------------------------

void EnemyExplosiveBody::Reflect(FieldTable<EnemyExplosiveBody>& t) {
  t.Field("targetable", &EnemyExplosiveBody::targetable)
      .Field("visuals", &EnemyExplosiveBody::visuals)
      .Field("partsTemplate", &EnemyExplosiveBody::partsTemplate)
      .Field("explosionForce", &EnemyExplosiveBody::explosionForce)
      .Field("explosionTorque", &EnemyExplosiveBody::explosionTorque);
}

void EnemyExplosiveBody::Start() {
  if (!partsTemplate) return;
  GameObject* container = partsTemplate.Instantiate();
  if (!container) return;
  // A root object: it stays in view when the target's own object is switched off by its death.
  container->transform()->SetParent(nullptr);
  // The search for parts covers active objects only, so the clone is switched on for the recording
  // and hidden again afterwards.
  container->SetActive(true);
  mPartsContainer.Reset(container);
  RecordParts(container, parts, originalPositions);
  container->SetActive(false);
}

void EnemyExplosiveBody::OnEnable() {
  if (!targetable) return;
  // Remembers which target holds the subscription, so OnDisable unsubscribes from that one even if
  // `targetable` has been pointed elsewhere since.
  subscribed_ = targetable;
  diedToken_ = targetable->OnDied.Subscribe(this, [this] { explode(); });
}

void EnemyExplosiveBody::OnDisable() {
  if (Targetable* target = subscribed_.get()) target->OnDied.Unsubscribe(diedToken_);
  subscribed_.Reset();
}

void EnemyExplosiveBody::OnDestroy() {
  // The parts live at the scene root; they go with their body.
  if (GameObject* container = mPartsContainer.get()) Destroy(container);
}

void EnemyExplosiveBody::explode() {
  if (exploded) return;
  exploded = true;
  if (visuals) visuals->SetActive(false);
  // If no container was made, the explosion just hides the visuals.
  if (GameObject* container = mPartsContainer.get()) {
    ShowParts(container, transform()->position(), transform()->rotation());
    BlowApart(parts, explosionForce, explosionTorque);
  }
}

void EnemyExplosiveBody::restore() {
  for (const OriginalPosition& original : originalPositions) original.restore();
  if (visuals) visuals->SetActive(true);
  if (GameObject* container = mPartsContainer.get()) container->SetActive(false);
  // Clearing the flag last arms the body again, so the next death of its target can explode it.
  exploded = false;
}

void EnemyExplosiveBody::OnReset() {
  // A body that never exploded is left untouched by a reset.
  if (exploded) restore();
}

// ---------------------------------------------------------------------------

void SimpleExplosiveBody::Reflect(FieldTable<SimpleExplosiveBody>& t) {
  t.Field("carController", &SimpleExplosiveBody::carController)
      .Field("visuals", &SimpleExplosiveBody::visuals)
      .Field("partsContainer", &SimpleExplosiveBody::partsContainer)
      .Field("spawnPoint", &SimpleExplosiveBody::spawnPoint)
      .Field("explosionForce", &SimpleExplosiveBody::explosionForce)
      .Field("explosionTorque", &SimpleExplosiveBody::explosionTorque);
}

void SimpleExplosiveBody::Start() {
  RecordParts(partsContainer.get(), carParts, originalPositions);
  if (partsContainer) partsContainer->SetActive(false);
  follower.Reset(GetComponent<PathFollower>());
}

void SimpleExplosiveBody::explode() {
  exploded = true;
  // Stops the path motion first; otherwise the follower would keep driving this object along while
  // it counts as exploded.
  if (follower) follower->canFollwer = false;
  if (visuals) visuals->SetActive(false);
  if (GameObject* container = partsContainer.get()) {
    // The wreck appears where the driving body is, which can differ from this object's own place.
    // Without a driving body, this object's transform is used.
    Transform* from = carController ? carController->transform() : transform();
    ShowParts(container, from->position(), from->rotation());
  }
  if (carController) carController->SetActive(false);
  BlowApart(carParts, explosionForce, explosionTorque);
}

void SimpleExplosiveBody::restore() {
  for (const OriginalPosition& original : originalPositions) original.restore();
  if (visuals) visuals->SetActive(true);
  if (partsContainer) partsContainer->SetActive(false);
  // Without a spawn point the object stays where it exploded until its follower, if it has one,
  // moves it.
  if (spawnPoint) transform()->SetPositionAndRotation(spawnPoint->position(), spawnPoint->rotation());
  if (carController) carController->SetActive(true);
  exploded = false;
  if (follower) {
    // Travel restarts from the beginning of the path, not from the distance at which the vehicle
    // blew up.
    follower->distanceTravelled = 0;
    follower->canFollwer = true;
  }
}

}  // namespace vexo
