#pragma once
// The speedometer of the driving page.
#include "engine/ui/Text.h"

namespace vexo {

class NiboCarController;

class SpeedPanel : public Behaviour {
 public:
  static void Reflect(FieldTable<SpeedPanel>& t) { t.Field("speedTMP", &SpeedPanel::speedTMP); }
  void Initalize(NiboCarController* car);
  void StopPanel();
  // "12<size=20>km/h</size>": the forward speed truncated towards zero.
  static std::string Format(float forwardVelocity);

  Ref<Text> speedTMP;
  Ref<NiboCarController> mCar;
  bool onEnable = false;

 private:
  Routine Display();
  RoutineId routine_ = 0;
};

}  // namespace vexo
