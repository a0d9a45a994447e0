#pragma once
// The line a good driver takes through a stage: world-space waypoints in
// driving order, with where to let off the throttle and where to use a skill.
// One per stage scene; the autopilot follows the active one.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class RacingLine : public Behaviour {
 public:
  // A wait for something the driver watches (a ferry): from waypoint `at`
  // the car stops and stays until `watch` comes to within `within` metres of
  // `until` (seen from above). A driver who finds it already there waits for
  // its next arrival, so the wait never starts on something about to leave.
  // With `ride` the car stops on the watched object and rides it.
  struct Hold {
    static void Reflect(FieldTable<Hold>& t);
    int at = 0;
    Ref<Transform> watch;
    Vector3 until{0, 0, 0};
    float within = 0.5f;
    bool ride = false;
  };

  static void Reflect(FieldTable<RacingLine>& t);

  void OnEnable() override;
  void OnDisable() override;

  // The line of the running scene (the last one switched on), or null.
  static RacingLine* Active();

  // Whether the line jumps from waypoint `index` to the next (a portal):
  // nobody drives that leg.
  bool JumpsAfter(int index) const;

  // Index of the waypoint closest to `position`, searching forward from `from`
  // a few points only, so a line that passes near itself is not cut short.
  int ClosestAhead(const Vector3& position, int from) const;
  // The point `distance` metres along the line after waypoint `index` (the
  // last waypoint when the line ends first, or the last one before a jump).
  Vector3 PointAhead(int index, const Vector3& position, float distance) const;

  // --- authored
  std::vector<Vector3> points;
  // Waypoints from which the car coasts (no throttle) until the next point.
  std::vector<int> coastAt;
  // Waypoints at which skill 1 or skill 2 is used.
  std::vector<int> skill1At;
  std::vector<int> skill2At;
  std::vector<Hold> holds;
  std::vector<int> jumpAfter;
  // How far ahead of the car the line is aimed at, in metres.
  float lookAhead = 6;
  // Steering angle, in degrees, that counts as full lock.
  float fullLockAngle = 30;
};

}  // namespace vexo
