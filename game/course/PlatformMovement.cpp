/*
 * Each frame it works out a displacement, either along a single slide or along one leg of a
 * shuttle, and applies it to the platform and its riders alike. Start turns the local waypoints
 * into world points and checks the route, and a faulty route keeps the platform still for good.
 * Progress along a leg runs from 0 to 1 and is eased before it becomes a position. The switch,
 * `isActive` and the route check must all allow movement.
 */
#include "game/course/PlatformMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace vexo {

namespace {
constexpr float kLegTooShort = 1e-6f;
}

void PlatformMovement::Reflect(FieldTable<PlatformMovement>& t) {
  t.Base<SwitchTarget>()
      .Field("movmentType", &PlatformMovement::movmentType)
      .Field("speed", &PlatformMovement::speed)
      .Field("waitTime", &PlatformMovement::waitTime)
      .Field("easeAmount", &PlatformMovement::easeAmount)
      .Field("localWaypoints", &PlatformMovement::localWaypoints)
      .Field("allReset", &PlatformMovement::allReset);
}

float PlatformMovement::Ease(float x, float easeAmount) {
  const float a = easeAmount + 1;
  // An easeAmount of 0 gives x back unchanged. With 1, x = 0.25 becomes 0.0625 / (0.0625 + 0.5625)
  // = 0.1, a slow start mirrored by a slow finish; 0.5 stays 0.5.
  const float rising = std::pow(x, a);
  return Mathf::Clamp01(rising / (rising + std::pow(1 - x, a)));
}

void PlatformMovement::Start() {
  SwitchTarget::Start();
  startGlobalPosition = transform()->position();
  ComputeGlobalWaypoints();
  if (const char* fault = RouteFault()) {
    // Moving would divide by a zero leg length (or take an index modulo 0)
    // and put NaN into the platform and whatever rides on it.
    faulty_ = true;
    Log::Warning("platform '" + gameObject()->name() + "' stays where it is: " + fault);
  }
}

void PlatformMovement::ComputeGlobalWaypoints() {
  globalWaypoints.clear();
  // Waypoints are plain offsets from the starting position; the platform's rotation and scale do
  // not affect them.
  for (const Vector3& w : localWaypoints) globalWaypoints.push_back(w + startGlobalPosition);
}

const char* PlatformMovement::RouteFault() const {
  const size_t n = globalWaypoints.size();
  switch (movmentType) {
    case MovementType::AtOnce:
      if (n < 1) return "a sliding platform needs a waypoint";
      if (Vec3::Distance(startGlobalPosition, globalWaypoints[0]) < kLegTooShort) {
        return "its waypoint is where it starts";
      }
      return nullptr;
    case MovementType::Array:
      if (n < 2) return "a shuttle needs at least two waypoints";
      // Only neighbours are compared. The shuttle turns back at the last waypoint, so the last and
      // first never form a leg and may coincide.
      for (size_t i = 0; i + 1 < n; ++i) {
        if (Vec3::Distance(globalWaypoints[i], globalWaypoints[i + 1]) < kLegTooShort) {
          return "two consecutive waypoints are the same";
        }
      }
      return nullptr;
  }
  return nullptr;
}

void PlatformMovement::Update() {
  if (!mSwitch || !isActive || faulty_) return;
  const Vector3 displacement = CalculatePlatformMovement();
  if (displacement == Vec3::zero) return;
  // Riders are gathered before the platform moves, while they are still in place on it, and then
  // get the same displacement.
  riders_.Gather(*this);
  transform()->SetPosition(transform()->position() + displacement);
  riders_.Carry(displacement);
}

Vector3 PlatformMovement::CalculatePlatformMovement() {
  switch (movmentType) {
    case MovementType::AtOnce:
      return OneSlide();
    case MovementType::Array:
      return ShuttleLeg();
  }
  return Vec3::zero;
}

Vector3 PlatformMovement::ShuttleLeg() {
  if (Time::time() < nextMoveTime) return Vec3::zero;
  const int n = int(globalWaypoints.size());
  fromWaypointIndex %= n;
  const int toWaypointIndex = (fromWaypointIndex + 1) % n;
  const Vector3 from = globalWaypoints[size_t(fromWaypointIndex)];
  const Vector3 to = globalWaypoints[size_t(toWaypointIndex)];
  // Dividing by the leg length makes `speed` world units per second on average: a leg of 10 at
  // speed 2 takes 5 seconds. The clamp ends the leg exactly on its waypoint.
  percentBetweenWaypoints =
      Mathf::Clamp01(percentBetweenWaypoints + Time::deltaTime() * speed / Vec3::Distance(from, to));
  const Vector3 point = from + (to - from) * Ease(percentBetweenWaypoints, easeAmount);

  if (percentBetweenWaypoints >= 1) {
    fromWaypointIndex += 1;
    percentBetweenWaypoints = 0;
    // Reversing the list makes the way back another forward run: A, B, C becomes C, B, A, starting
    // again at index 0 from C.
    if (fromWaypointIndex >= n - 1) {
      fromWaypointIndex = 0;
      std::reverse(globalWaypoints.begin(), globalWaypoints.end());
    }
    nextMoveTime = Time::time() + waitTime;
  }
  // Measured from the actual position, so rounding errors do not build up over many frames.
  return point - transform()->position();
}

Vector3 PlatformMovement::OneSlide() {
  const Vector3 destination = globalWaypoints[0];
  percentBetweenWaypoints = Mathf::Clamp01(percentBetweenWaypoints +
                                           Time::deltaTime() * speed / Vec3::Distance(startGlobalPosition, destination));
  const Vector3 point = startGlobalPosition + (destination - startGlobalPosition) * Ease(percentBetweenWaypoints, easeAmount);
  // The last step still counts, because Update tested isActive before calling this; movement stops
  // from the next frame.
  if (percentBetweenWaypoints >= 1) isActive = false;
  return point - transform()->position();
}

void PlatformMovement::OnReset() {
  // Without allReset a finished slide keeps its progress of 1, so it stays at its destination and
  // goes inactive again on its next update.
  isActive = true;
  if (allReset) {
    percentBetweenWaypoints = 0;
    if (movmentType == MovementType::Array) {
      nextMoveTime = 0;
      fromWaypointIndex = 0;
      // The list may be reversed at this moment, so it is rebuilt in authored order from the
      // position stored in Start.
      ComputeGlobalWaypoints();
    }
  }
  SwitchTarget::OnReset();
}

void PlatformMovement::OnStop() {
  SetEnabled(false);
  SwitchTarget::OnStop();
}

}  // namespace vexo
