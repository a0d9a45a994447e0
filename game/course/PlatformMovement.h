#pragma once
// A platform that moves its own transform: it shuttles through its waypoints
// and back, waiting at each one (Array), or slides once to its first waypoint
// (AtOnce). A switch element: it may start still and be switched on later.
// Whatever rides on it (the car, loose pieces) is carried along.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"
#include "game/course/PlatformRiders.h"
#include "game/course/SwitchTarget.h"

namespace vexo {

class PlatformMovement : public SwitchTarget {
 public:
  enum class MovementType { AtOnce = 0, Array = 1 };

  static void Reflect(FieldTable<PlatformMovement>& t);

  void OnReset() override;
  void OnStop() override;
  void Start() override;
  void Update() override;

  // x^a / (x^a + (1 - x)^a) with a = easeAmount + 1, clamped to [0, 1].
  static float Ease(float x, float easeAmount);

  // --- authored
  MovementType movmentType = MovementType::Array;
  float speed = 0;
  float waitTime = 0;
  float easeAmount = 0;
  std::vector<Vector3> localWaypoints;  // offsets from the start position
  bool allReset = false;

  // --- runtime
  bool isActive = true;
  int fromWaypointIndex = 0;
  float percentBetweenWaypoints = 0;
  float nextMoveTime = 0;
  std::vector<Vector3> globalWaypoints;
  Vector3 startGlobalPosition{0};

 private:
  Vector3 CalculatePlatformMovement();
  Vector3 ShuttleLeg();
  Vector3 OneSlide();
  void ComputeGlobalWaypoints();
  // A route that cannot be travelled (no leg, or a leg of length 0); logged once.
  const char* RouteFault() const;

  bool faulty_ = false;
  PlatformRiders riders_;
};

VEXO_ENUM(PlatformMovement::MovementType, {PlatformMovement::MovementType::AtOnce, "AtOnce"},
          {PlatformMovement::MovementType::Array, "Array"})

}  // namespace vexo
