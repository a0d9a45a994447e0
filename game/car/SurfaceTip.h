#pragma once
// The surface notice: the name and a short description of the ground the
// car stands on (the tutorial shows it).
#include <map>
#include <string>

#include "engine/ui/Text.h"
#include "game/car/NiboCarSurfaceParameters.h"
#include "game/race/RaceTutorial.h"

namespace vexo {

class NiboCarController;

class SurfaceTip : public RaceSurfaceTip {
 public:
  static void Reflect(FieldTable<SurfaceTip>& t);
  void Start() override;
  void SetCar(NiboCarController* c);
  // The car's controller among the car's objects.
  void SetCar(RaceCar& raceCar) override;
  void EnabledText(bool enabled) override;
  void DisplayDescription() override;

  Ref<Text> surfaceTypeTMP;
  Ref<Text> surfaceDescptionTMP;
  // Optional panel behind the labels, so they read over snow and trees alike;
  // shown and hidden with them.
  Ref<Graphic> background;
  Ref<NiboCarController> car;
  std::string surfaceTypeFormat;
  std::map<SurfaceType, std::string> surfaceName;
  std::map<SurfaceType, std::string> surfaceDescription;
  SurfaceType oldType = SurfaceType::Base;

 private:
  Routine Display();
  void Show(SurfaceType type);
  RoutineId routine_ = 0;
  bool driving_ = false;  // the car moves under its own power
};

}  // namespace vexo
