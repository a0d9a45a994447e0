/*
 * Passes the stage's control calls on to the driving page and ignores them when there is none.
 * Awake looks for the page on this object, so it has to run before the calls if none was authored.
 */
#include "game/car/NiboStageControls.h"

#include "engine/scene/GameObject.h"
#include "game/car/NiboCarMobileInput.h"
#include "game/car/NiboCarVisuals.h"
#include "game/data/NiboCarDataSet.h"

namespace vexo {

void NiboStageControls::Awake() {
  if (!page) page.Reset(gameObject()->GetComponent<NiboCarMobileInput>());
}

void NiboStageControls::LazyLoad(RaceCar& car, const NiboCarDataSet& carData) {
  if (!page) return;
  // May be null for a car without visuals; the page is handed that null.
  auto* visuals = car.gameObject()->GetComponentInChildren<NiboCarVisuals>(true);
  page->LazyLoad(visuals, carData.skill_1.Get(), carData.skill_2.Get());
}

void NiboStageControls::FinishRace() {
  if (page) page->FinishRace();
}

void NiboStageControls::Explosived() {
  if (page) page->Explosived();
}

void NiboStageControls::Respawned() {
  if (page) page->Respawned();
}

void NiboStageControls::CanvasEnabled(bool enabled) {
  if (page) page->CanvasEnabled(enabled);
}

}  // namespace vexo
