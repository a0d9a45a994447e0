/*
 * Keeps the surface labels in step with the ground under the car. Start caches the texts, SetCar
 * supplies the car, and DisplayDescription starts a routine that polls the car each frame and
 * calls Show when the notice has to change. `oldType` and `driving_` carry the last shown surface
 * and the driving state from one frame to the next.
 */
#include "game/car/SurfaceTip.h"

#include <cmath>

#include "game/car/NiboCarController.h"
#include "game/race/RaceCar.h"
#include "game/race/RaceServices.h"

namespace vexo {

namespace {
std::string Lookup(const std::string& key) { return RaceServices::Texts().GetDynamicText(key); }
// Replaces the first "{0}" only, so "({0})" with "Ice" gives "(Ice)"; a format without the
// placeholder comes back unchanged.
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
  // Bomb and Reverse have no entry in either table; Show handles them before any lookup.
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

// Stops the running routine first, so repeated calls do not leave several loops writing the same
// labels.
void SurfaceTip::DisplayDescription() {
  if (routine_) StopRoutine(routine_);
  routine_ = StartRoutine(Display());
}

void SurfaceTip::Show(SurfaceType type) {
  if (type == SurfaceType::Bomb || type == SurfaceType::Reverse) {
    if (surfaceTypeTMP) surfaceTypeTMP->SetText(Fill(surfaceTypeFormat, "-"));
    if (surfaceDescptionTMP) surfaceDescptionTMP->SetText("");
  } else {
    if (surfaceTypeTMP) surfaceTypeTMP->SetText(Fill(surfaceTypeFormat, surfaceName[type]));
    // Snow's line tells a standing player to press the pedal: once the car
    // drives it has been done, and the line would only contradict the screen.
    const bool told = type == SurfaceType::Base && driving_;
    if (surfaceDescptionTMP) surfaceDescptionTMP->SetText(told ? "" : Fill("({0})", surfaceDescription[type]));
  }
  // Display compares against this, so an unchanged surface is not written again every frame.
  oldType = type;
}

Routine SurfaceTip::Display() {
  for (;;) {
    if (car) {
      // A little hysteresis, so a car rolling to a stop does not flicker the line.
      const float speed = std::abs(car->getGroundVelocity());
      // Speeding up, 1.5 still counts as standing and 2.1 as driving; slowing down, 1.5 still
      // counts as driving until the speed falls to 0.5.
      const bool driving = driving_ ? speed > 0.5f : speed > 2.0f;
      const bool changed = driving != driving_;
      // Stored before Show runs, because Show reads it to decide whether the snow line is still
      // needed.
      driving_ = driving;
      // In the air the last notice stays. A change between standing and driving matters only on
      // Base, the one surface whose text depends on it.
      if (car->onGround && (car->getSurfaceType() != oldType || (changed && oldType == SurfaceType::Base))) {
        Show(car->getSurfaceType());
      }
    }
    co_await NextFrame();
  }
}

}  // namespace vexo
