#pragma once
// Switches course elements on as a target loses health: each phase turns its
// targets on once the health is at or below its threshold (one phase per
// health change), and the death events fire when the target dies.
#include <vector>

#include "engine/scene/Reflect.h"
#include "game/race/ResetObject.h"

namespace vexo {

class SwitchTarget;
class Targetable;

class PhaseSwitch : public ResetObject {
 public:
  struct Phase {
    static void Reflect(FieldTable<Phase>& t) {
      t.Field("targetHealth", &Phase::targetHealth).Field("targets", &Phase::targets);
    }
    int targetHealth = 0;
    std::vector<Ref<SwitchTarget>> targets;
  };

  static void Reflect(FieldTable<PhaseSwitch>& t);

  void OnEnable() override;
  void OnDisable() override;
  void OnReset() override { currentPhase = -1; }
  void OnStop() override {}

  void UpdatePhase(int increment);
  void DeathEvent();
  bool IsLastPhase() const { return currentPhase >= int(phaseArray.size()) - 1; }

  // --- authored
  std::vector<Phase> phaseArray;
  std::vector<Ref<SwitchTarget>> deathEvents;
  Ref<Targetable> targetable;

  // --- runtime
  int currentPhase = -1;

 private:
  Ref<Targetable> subscribed_;
  EventToken changeToken_ = 0;
  EventToken diedToken_ = 0;
};

}  // namespace vexo
