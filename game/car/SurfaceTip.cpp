/*
 * Shows the name and description of the ground under the car. Start looks up the texts, SetCar
 * chooses the car, and DisplayDescription starts a routine that checks the ground every frame and
 * calls Show when its type differs from oldType. Start has to run before Show, which fills in the
 * texts it stored.
 */
#include "game/car/SurfaceTip.h"

#include "game/car/NiboCarController.h"
#include "game/race/RaceCar.h"
#include "game/race/RaceServices.h"

namespace vexo {

namespace {
std::string Lookup(const std::string& key) { return RaceServices::Texts().GetDynamicText(key); }
// Replaces just the first {0}; a format without one comes back unchanged.
std::string Fill(const std::string& format, const std::string& value) {
  std::string out = format;
  const auto at = out.find("{0}");
  if (at != std::string::npos) out.replace(at, 3, value);
  return out;
}
}  // namespace

void SurfaceTip::Reflect(FieldTable<SurfaceTip>& t) {
  t.Field("surfaceTypeTMP", &SurfaceTip::surfaceTypeTMP)
      .Field("surfaceDescptionTMP", &SurfaceTip::surfaceDescptionTMP)
      .Field("background", &SurfaceTip::background)
      .Field("car", &SurfaceTip::car);
}

void SurfaceTip::Start() {
  surfaceTypeFormat = Lookup("surfaceFormat");
  surfaceName = {{SurfaceType::Base, Lookup("snowSurfaceName")},
                 {SurfaceType::Ice, Lookup("iceSurfaceName")},
                 {SurfaceType::Force, Lookup("blockIceSurfaceName")}};
  surfaceDescription = {{SurfaceType::Base, Lookup("snowSurfaceDes")},
                        {SurfaceType::Ice, Lookup("iceSurfaceDes")},
                        {SurfaceType::Force, Lookup("blockIceSurfaceDes")}};
}

void SurfaceTip::SetCar(NiboCarController* c) { car.Reset(c); }

void SurfaceTip::SetCar(RaceCar& raceCar) { SetCar(raceCar.gameObject()->GetComponentInChildren<NiboCarController>(true)); }

void SurfaceTip::EnabledText(bool enabled) {
  if (surfaceTypeTMP) surfaceTypeTMP->SetEnabled(enabled);
  if (surfaceDescptionTMP) surfaceDescptionTMP->SetEnabled(enabled);
  if (background) background->SetEnabled(enabled);
}

// Stops the running watch first, so repeated calls leave a single one.
void SurfaceTip::DisplayDescription() {
  if (routine_) StopRoutine(routine_);
  routine_ = StartRoutine(Display());
}

void SurfaceTip::Show(SurfaceType type) {
  // Start stores no texts for these two types, so they show a dash and an empty description.
  if (type == SurfaceType::Bomb || type == SurfaceType::Reverse) {
    if (surfaceTypeTMP) surfaceTypeTMP->SetText(Fill(surfaceTypeFormat, "-"));
    if (surfaceDescptionTMP) surfaceDescptionTMP->SetText("");
  } else {
    if (surfaceTypeTMP) surfaceTypeTMP->SetText(Fill(surfaceTypeFormat, surfaceName[type]));
    if (surfaceDescptionTMP) surfaceDescptionTMP->SetText(Fill("({0})", surfaceDescription[type]));
  }
  oldType = type;
}

Routine SurfaceTip::Display() {
  for (;;) {
    // In the air the last tip stays. Comparing with oldType avoids setting the same texts again
    // every frame.
    if (car && car->onGround && car->getSurfaceType() != oldType) Show(car->getSurfaceType());
    co_await NextFrame();
  }
}

}  // namespace vexo
