/*
 * Loads skill assets by kind and carries out each kind's effect on the car stored in `owner`.
 * LoadAsset reads the asset's type and hands the path to the loader of the matching class.
 * SetOwner has to come before a cast, because OnCast and DeCast reach the car through `owner`;
 * without one a cast only plays its sound. Booster and Invisible pass their authored values to the
 * car's controller, while Blink moves the car itself and BangSnaps launches a pooled projectile.
 */
#include "game/car/NiboSkill.h"


#include "engine/assets/DataAsset.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/JsonAssetFile.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarVisuals.h"
#include "game/core/Poolable.h"
#include "game/projectile/IProjectile.h"
#include "game/race/RaceServices.h"

namespace vexo {

void NiboSkill::Reflect(FieldTable<NiboSkill>& t) {
  t.Field("skillName", &NiboSkill::skillName)
      .Field("description", &NiboSkill::description)
      .Field("iconIdle", &NiboSkill::iconIdle)
      .Field("iconPressed", &NiboSkill::iconPressed)
      .Field("coolTime", &NiboSkill::coolTime)
      .Field("clips", &NiboSkill::clips);
}
void Booster::Reflect(FieldTable<Booster>& t) {
  t.Base<NiboSkill>().Field("boosterDuration", &Booster::boosterDuration).Field("boostMultiplier", &Booster::boostMultiplier);
}
void Invisible::Reflect(FieldTable<Invisible>& t) {
  t.Base<NiboSkill>().Field("invisibleDuration", &Invisible::invisibleDuration);
}
void Blink::Reflect(FieldTable<Blink>& t) {
  t.Base<NiboSkill>()
      .Field("blinkDistance", &Blink::blinkDistance)
      .Field("roadLayer", &Blink::roadLayer)
      .Field("blinkTemplate", &Blink::blinkTemplate)
      .Field("escapeCount", &Blink::escapeCount);
}
void BangSnaps::Reflect(FieldTable<BangSnaps>& t) {
  t.Base<NiboSkill>().Field("fireballTemplate", &BangSnaps::fireballTemplate);
}

namespace {

template <typename K>
std::shared_ptr<const NiboSkill> LoadKind(const std::string& path, const std::string& type) {
  return LoadDataAssetFile<K>(path, type);
}

// Null both when no owner is set and when the owner has no controller, so callers need a single
// check.
NiboCarController* ControllerOf(const Ref<NiboCarVisuals>& owner) {
  return owner ? owner->carController.get() : nullptr;
}

}  // namespace

// Peeks at the type only; the chosen loader gets the path and fills the fields. A new skill kind
// needs its own line here, or its assets end in the throw.
std::shared_ptr<const NiboSkill> NiboSkill::LoadAsset(const std::string& path) {
  const std::string label = JsonAssetLabel(path);
  const Json j = ReadJsonAsset(path);
  RequireJsonObject(j, label);
  const auto typeField = j.find("type");
  // A missing or non-string type becomes "", which matches no kind and is reported by the error
  // below.
  const std::string type = typeField != j.end() && typeField->is_string() ? typeField->get<std::string>() : "";
  if (type == "Booster") return LoadKind<Booster>(path, type);
  if (type == "Invisible") return LoadKind<Invisible>(path, type);
  if (type == "Blink") return LoadKind<Blink>(path, type);
  if (type == "BangSnaps") return LoadKind<BangSnaps>(path, type);
  throw AssetError(AssetFileMessage(label, "", "unknown skill type '" + type + "'"));
}

void NiboSkill::SetOwner(NiboCarVisuals* newOwner) const { owner.Reset(newOwner); }

std::shared_ptr<const AudioClip> NiboSkill::GetRandomClip() const {
  if (clips.empty()) return nullptr;
  if (clips.size() == 1) return clips.front();
  return clips[size_t(Random::Range(0, int(clips.size())))];
}

void NiboSkill::PlaySound() const {
  if (auto clip = GetRandomClip()) RaceServices::Effects().PlayEffect(clip, 1.0f);
}

void Booster::OnCast() const {
  PlaySound();
  if (NiboCarController* car = ControllerOf(owner)) car->OnBooster(boosterDuration, boostMultiplier);
}
void Booster::DeCast() const {
  if (NiboCarController* car = ControllerOf(owner)) car->StopBooster();
}

void Invisible::OnCast() const {
  PlaySound();
  if (NiboCarController* car = ControllerOf(owner)) car->OnInvisible(invisibleDuration);
}
void Invisible::DeCast() const {
  if (NiboCarController* car = ControllerOf(owner)) car->StopInvisible();
}

// Walks the jump as straight segments on a local point and moves the car once at the end. With the
// default distance 5 and two segments, a wall met after 2 units leaves about 3 to travel along it.
void Blink::OnCast() const {
  PlaySound();
  NiboCarController* car = ControllerOf(owner);
  if (!car) return;
  const float lift = owner->transform()->position().y + 0.1f;
  Vector3 p = car->transform()->position();
  // Kept before `p` changes, for the flash at the departure point.
  const Vector3 from = p;
  Vector3 d = owner->vehicleContainer ? owner->vehicleContainer->forward() : car->transform()->forward();

  // Without segments the jump goes the full distance and tests for no walls.
  if (escapeCount < 1) {
    p += d * blinkDistance;
  } else {
    float travelled = 0;
    Vector3 slide{0};
    for (int i = 0;;) {
      const float remaining = blinkDistance - travelled;
      if (i > 0) d = Vec3::Normalized(slide);
      float step;
      RaycastHit hit;
      // A head-on hit leaves nothing to slide along: the jump ends at the wall.
      if (d == Vec3::zero) {
        step = remaining;
      } else if (Physics::Raycast(p, d, hit, remaining, roadLayer, QueryTriggerInteraction::UseGlobal)) {
        const Vector3 n = hit.normal;
        // For a unit normal this is the flattened direction minus its part along the normal. With
        // n = (-1, 0, 0) and d = (0.6, 0, 0.8) it gives (0, 0, 0.8), which the next pass
        // normalizes to (0, 0, 1).
        slide = Vec3::Cross(Vec3::Cross(n, Vector3(d.x, 0, d.z)), n);
        // Held off the surface along its normal, so the next ray does not start on the wall just
        // hit.
        const Vector3 next = hit.point + n * lift;
        step = Vec3::Distance(p, next);
        p = next;
      } else {
        p += d * remaining;
        step = remaining;
      }
      travelled += step;
      // A remainder of 0.15 or less is not worth another segment: 4.9 of 5 ends the jump.
      if (travelled + 0.15f >= blinkDistance) break;
      // Distance still left when the segments run out is dropped.
      if (++i >= escapeCount) break;
    }
  }
  car->transform()->SetPosition(p);

  // A flash where the car left and one where it comes out.
  if (blinkTemplate) {
    for (const Vector3& at : {from, p}) {
      GameObject* effect = Poolable::TryGetPoolable(blinkTemplate);
      if (auto* particles = effect ? effect->GetComponent<ParticleSystem>() : nullptr) {
        particles->transform()->SetPosition(at);
        particles->Play();
      }
    }
  }
}

void BangSnaps::OnCast() const {
  PlaySound();
  if (!fireballTemplate || !owner) return;
  GameObject* fireball = Poolable::TryGetPoolable(fireballTemplate);
  auto* projectile = fireball ? fireball->GetComponent<projectile::IProjectile>() : nullptr;
  if (!projectile) return;
  // A car without a fire point shoots from the visuals' own transform.
  Transform* muzzle = owner->firePoint ? owner->firePoint.get() : owner->transform();
  projectile->FireInDirection(muzzle->position(), muzzle->forward());
}

}  // namespace vexo
