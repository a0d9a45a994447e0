#pragma once
// The driving page as the stage's level manager sees it. NiboCarMobileInput
// already is a canvas page (CanvasUI), so the stage's controls interface sits
// on a small component next to it instead of on the page itself.
#include "engine/scene/Reflect.h"
#include "game/race/RaceCar.h"
#include "game/race/RaceControls.h"

namespace vexo {

class NiboCarMobileInput;

class NiboStageControls : public RaceControls {
 public:
  static void Reflect(FieldTable<NiboStageControls>& t) { t.Field("page", &NiboStageControls::page); }
  void Awake() override;

  // Hands the car's visuals and the catalogue's two skills to the page.
  void LazyLoad(RaceCar& car, const NiboCarDataSet& carData) override;
  void FinishRace() override;
  void Explosived() override;
  void Respawned() override;
  void CanvasEnabled(bool enabled) override;

  // The page; the one on this object when not authored.
  Ref<NiboCarMobileInput> page;
};

}  // namespace vexo
