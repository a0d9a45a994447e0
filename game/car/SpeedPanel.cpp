/*
 * A routine writes the car's forward speed to the text once per frame.
 */
#include "game/car/SpeedPanel.h"

#include <cmath>
#include <string>

#include "game/car/NiboCarController.h"

namespace vexo {

std::string SpeedPanel::Format(float forwardVelocity) {
  // Converting NaN or infinity to long is undefined, so both show 0; -3.7 shows -3.
  long value = std::isfinite(forwardVelocity) ? long(std::trunc(forwardVelocity)) : 0;
  return std::to_string(value) + "<size=20>km/h</size>";
}

void SpeedPanel::Initalize(NiboCarController* car) {
  mCar.Reset(car);
  onEnable = true;
  // Otherwise a second call would leave two routines writing.
  StopPanel();
  routine_ = StartRoutine(Display());
}

void SpeedPanel::StopPanel() {
  if (routine_) StopRoutine(routine_);
  routine_ = 0;
}

Routine SpeedPanel::Display() {
  for (;;) {
    if (speedTMP && mCar) speedTMP->SetText(Format(mCar->forwardVelocity));
    co_await NextFrame();
  }
}

}  // namespace vexo
