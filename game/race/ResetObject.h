#pragma once
// The course reset protocol. Every resettable course element derives from
// ResetObject; a ResetContainer calls the elements on its own object, and a
// Respawner groups the containers of one course section.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class ResetObject : public Behaviour {
 public:
  // Back to the starting state (the car restarts in this element's section).
  virtual void OnReset() = 0;
  // Stop all activity (the car has left this element's section).
  virtual void OnStop() = 0;
};

class ResetContainer : public Behaviour {
 public:
  void Awake() override;

  void AllReset();
  void AllStop();

  // --- runtime
  // Every ResetObject on this object, in component order, gathered on Awake.
  std::vector<Ref<ResetObject>> resetOptions;
};

class Respawner : public Behaviour {
 public:
  static void Reflect(FieldTable<Respawner>& t);
  void Awake() override;

  // Resets every container of the section and switches it on again.
  void Respawn();
  // Stops every container of the section; nothing is switched off.
  void StopObjects();

  // --- authored
  std::vector<Ref<ResetContainer>> subObjects;  // containers elsewhere that belong to this section
  // --- runtime
  std::vector<Ref<ResetContainer>> objects;  // active containers on this object and below, at Awake
};

// Puts its object back where it was on its first frame.
class ResetTransform : public ResetObject {
 public:
  void Start() override;
  void OnReset() override;
  void OnStop() override {}

  // --- runtime (local space)
  Vector3 startPosition{0};
  Quaternion startRotation{1, 0, 0, 0};
  Vector3 startScale{1};
  bool recorded = false;
};

}  // namespace vexo
