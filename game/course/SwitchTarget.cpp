/*
 * Keeps one on/off flag that starts from the authored state and that SetSwitch overwrites.
 */
#include "game/course/SwitchTarget.h"

namespace vexo {

void SwitchTarget::Reflect(FieldTable<SwitchTarget>& t) {
  t.Field("startSwitchState", &SwitchTarget::startSwitchState).Field("resetSwitch", &SwitchTarget::resetSwitch);
}

void SwitchTarget::Start() { mSwitch = startSwitchState; }

void SwitchTarget::SetSwitch(bool on) { mSwitch = on; }

void SwitchTarget::OnReset() {
  // Without resetSwitch the flag survives a reset, even the off state left by OnStop.
  if (resetSwitch) mSwitch = startSwitchState;
}

void SwitchTarget::OnStop() { mSwitch = false; }

}  // namespace vexo
