#pragma once
// A course element with an on/off switch. It may start off and be turned on
// later by a switch plate (SwitchObject) or a target's health phase; moving
// platforms and turrets build on it as well as the floors here.
#include "engine/scene/Reflect.h"
#include "game/race/ResetObject.h"

namespace vexo {

class SwitchTarget : public ResetObject {
 public:
  static void Reflect(FieldTable<SwitchTarget>& t);

  void OnReset() override;
  void OnStop() override;
  // The first-frame hook: the switch takes its authored start state. Derived
  // elements that replace it call this first.
  void Start() override;
  virtual void SetSwitch(bool on);

  bool isSwitchOn() const { return mSwitch; }

  // --- authored
  bool startSwitchState = false;
  bool resetSwitch = false;

  // --- runtime
  bool mSwitch = false;
};

}  // namespace vexo
