/*
 * Passes a section's reset or stop down two levels: a Respawner goes through its containers, and
 * each ResetContainer through the elements on its own object. The lists are filled in Awake, and
 * entries whose target is gone are skipped.
 */
#include "game/race/ResetObject.h"

namespace vexo {

void ResetContainer::Awake() {
  resetOptions.clear();
  for (ResetObject* r : gameObject()->GetComponents<ResetObject>()) resetOptions.emplace_back(r);
}

void ResetContainer::AllReset() {
  // Copy: an element may add or remove components while it resets.
  auto options = resetOptions;
  for (auto& r : options) {
    if (r) r->OnReset();
  }
}

void ResetContainer::AllStop() {
  auto options = resetOptions;
  for (auto& r : options) {
    if (r) r->OnStop();
  }
}

void Respawner::Reflect(FieldTable<Respawner>& t) { t.Field("subObjects", &Respawner::subObjects); }

void Respawner::Awake() {
  objects.clear();
  for (ResetContainer* c : GetComponentsInChildren<ResetContainer>(false)) objects.emplace_back(c);
}

void Respawner::Respawn() {
  // A container below this object that is also listed in `subObjects` is reset twice, so OnReset
  // has to bear repeating.
  for (auto* list : {&objects, &subObjects}) {
    for (auto& c : *list) {
      if (!c) continue;
      // Reset comes before switching on, so an element that turns its own object off while
      // resetting still ends up active.
      c->AllReset();
      c->gameObject()->SetActive(true);
    }
  }
}

void Respawner::StopObjects() {
  for (auto* list : {&objects, &subObjects}) {
    for (auto& c : *list) {
      if (c) c->AllStop();
    }
  }
}

void ResetTransform::Start() {
  Transform* t = transform();
  startPosition = t->localPosition();
  startRotation = t->localRotation();
  startScale = t->localScale();
  recorded = true;
}

void ResetTransform::OnReset() {
  if (!recorded) return;  // never ran: it is still where it started
  Transform* t = transform();
  t->SetLocalPosition(startPosition);
  t->SetLocalRotation(startRotation);
  t->SetLocalScale(startScale);
}

}  // namespace vexo
