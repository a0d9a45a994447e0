/*
 * Solves the equations of motion for aiming: launch vector, angle, flight time and lead point.
 * Arcs are worked out in the vertical plane through muzzle and target, with x the horizontal
 * distance and y the height difference, and TipUp turns the resulting angle back into a 3D
 * direction. Lead points repeat the angle and time solutions against a moving aim point. Failure
 * travels as NaN from the square roots and becomes a zero vector where a vector is returned.
 */
#include "game/projectile/Ballistics.h"

#include <cmath>
#include <limits>

#include "engine/physics/Physics.h"

namespace vexo::projectile::Ballistics {

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The formulas take gravity as a positive size pulling down, so the sign of the world's vector is
// dropped.
float WorldGravity() { return std::fabs(Physics::gravity().y); }

Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }

// `direction` (horizontal, unit) tipped up by `degrees`.
Vector3 TipUp(const Vector3& direction, float degrees) {
  // The axis is horizontal and at right angles to the direction, so the turn changes only the
  // elevation and keeps the heading.
  const Vector3 axis = Vec3::Cross(direction, Vec3::up);
  return Quat::AngleAxis(degrees, axis) * direction;
}

}  // namespace

Vector3 CalculateLinearFireVector(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed) {
  // A zero speed would give a zero vector and lose the direction, which callers may need to face
  // the projectile.
  if (std::fabs(launchSpeed) < Mathf::Epsilon) launchSpeed = 0.001f;
  return Vec3::Normalized(targetPosition - firePosition) * launchSpeed;
}

float CalculateLinearFlightTime(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                float acceleration) {
  const float d = Vec3::Distance(firePosition, targetPosition);
  const float v = launchSpeed;
  // Solves d = v * t + a * t * t / 2 in a form that does not divide by the acceleration, so 0 is
  // allowed and gives d / v. For d = 40, v = 10 and a = 10 the root is 30 and the time 80 / 40 =
  // 2. Speed and acceleration must not both be 0.
  return 2.0f * d / (std::sqrt(2.0f * acceleration * d + v * v) + v);
}

Vector3 CalculateLinearLeadingTargetPoint(const Vector3& firePosition, const Vector3& targetPosition,
                                          const Vector3& targetVelocity, float launchSpeed, float acceleration,
                                          int precision) {
  Vector3 point = targetPosition;
  for (int i = 0; i < precision; ++i) {
    const float t = CalculateLinearFlightTime(firePosition, point, launchSpeed, acceleration);
    // Each pass starts again from the real target position, so travel is not added up twice. With
    // the target 100 ahead moving away at 2, a shot at 10 and no acceleration, the distances run
    // 100, 120, 124, closing in on 125.
    point = targetPosition + targetVelocity * t;
  }
  return point;
}

float CalculateBallisticFireAngle(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                  BallisticArcHeight arcHeight, float gravity) {
  const Vector3 delta = targetPosition - firePosition;
  const float x = Vec3::Magnitude(Flat(delta));
  const float y = delta.y;
  const float g = gravity;
  const float v = launchSpeed;

  // The general formula divides by x, so a target straight above or below is settled here, without
  // checking that the speed reaches it.
  if (Mathf::Approximately(x, 0)) {
    // Straight up or down; a target level with the muzzle falls through.
    if (arcHeight == BallisticArcHeight::UseHigh || arcHeight == BallisticArcHeight::PreferHigh) return 90;
    if (y > 0) return 90;
    if (y < 0) return -90;
  }

  const float v2 = v * v;
  // A negative value under the root means out of reach and gives NaN. With v = 10, g = 10 and y =
  // 0, a distance of 8 gives root 60 and angles of about 63.4 and 26.6 degrees; 10 gives root 0
  // and 45 for both; 11 gives NaN.
  const float root = std::sqrt(v2 * v2 - g * (g * x * x + 2 * y * v2));
  const float high = std::atan((v2 + root) / (g * x));
  const float low = std::atan((v2 - root) / (g * x));
  // Both angles share the root, so an unreachable target makes both NaN. Low alone is NaN when x
  // and y are exactly 0, from 0 / 0; UseLow then returns NaN and PreferLow takes high.
  if (std::isnan(high) && std::isnan(low)) return kNaN;

  float chosen = high;
  switch (arcHeight) {
    case BallisticArcHeight::UseHigh:
      chosen = high;
      break;
    case BallisticArcHeight::UseLow:
      chosen = low;
      break;
    case BallisticArcHeight::PreferHigh:
      chosen = std::isnan(high) ? low : high;
      break;
    case BallisticArcHeight::PreferLow:
      chosen = std::isnan(low) ? high : low;
      break;
  }
  return chosen * kRadToDeg;
}

float CalculateBallisticFireAngle(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                  BallisticArcHeight arcHeight) {
  return CalculateBallisticFireAngle(firePosition, targetPosition, launchSpeed, arcHeight, WorldGravity());
}

Vector3 CalculateBallisticFireVectorFromAngle(const Vector3& firePosition, const Vector3& targetPosition,
                                              float launchAngle, float gravity) {
  const Vector3 delta = targetPosition - firePosition;
  const Vector3 flat = Flat(delta);
  const float x = Vec3::Magnitude(flat);
  const float y = delta.y;
  const float a = launchAngle * Mathf::Deg2Rad;
  // Positive only while the launch line passes above the target, since gravity can only bend the
  // path down from it. The negated test below also catches NaN.
  const float denominator = 2 * x * std::sin(a) - 2 * y * std::cos(a);
  if (!(denominator > 0)) return Vec3::zero;
  // For x = 10, y = 0, 45 degrees and gravity 10 this gives a speed of about 10. An angle past 90
  // has a negative cosine, so the root is NaN and the result the zero vector.
  const float speed = x * std::sqrt(gravity) * std::sqrt(1 / std::cos(a)) / std::sqrt(denominator);
  if (std::isnan(speed)) return Vec3::zero;
  return TipUp(Vec3::Normalized(flat), launchAngle) * speed;
}

Vector3 CalculateBallisticFireVectorFromAngle(const Vector3& firePosition, const Vector3& targetPosition,
                                              float launchAngle) {
  return CalculateBallisticFireVectorFromAngle(firePosition, targetPosition, launchAngle, WorldGravity());
}

Vector3 CalculateBallisticFireVectorFromVelocity(const Vector3& firePosition, const Vector3& targetPosition,
                                                 float launchSpeed, BallisticArcHeight arcHeight, float gravity) {
  const float angle = CalculateBallisticFireAngle(firePosition, targetPosition, launchSpeed, arcHeight, gravity);
  if (std::isnan(angle)) return Vec3::zero;
  const Vector3 flat = Flat(targetPosition - firePosition);
  // A target straight above or below has no heading; forward stands in so that TipUp has an axis,
  // and an angle of 90 or -90 turns it vertical.
  const Vector3 direction = Mathf::Approximately(Vec3::Magnitude(flat), 0) ? Vec3::forward : Vec3::Normalized(flat);
  return TipUp(direction, angle) * launchSpeed;
}

Vector3 CalculateBallisticFireVectorFromVelocity(const Vector3& firePosition, const Vector3& targetPosition,
                                                 float launchSpeed, BallisticArcHeight arcHeight) {
  return CalculateBallisticFireVectorFromVelocity(firePosition, targetPosition, launchSpeed, arcHeight,
                                                  WorldGravity());
}

float CalculateBallisticFlightTime(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                   float fireAngle, float gravity) {
  const Vector3 delta = targetPosition - firePosition;
  const float x = Vec3::Magnitude(Flat(delta));
  const float y = delta.y;
  const float g = gravity;
  const float v = launchSpeed;
  const float a = fireAngle * Mathf::Deg2Rad;
  const float rise = v * std::sin(a);
  // NaN when the top of the arc is below the target's height; the comparison further down is then
  // false and the NaN is returned through t2.
  const float s = std::sqrt(rise * rise - 2 * g * y);
  const float t1 = (rise - s) / g;
  const float t2 = (rise + s) / g;
  const float across = v * std::cos(a);
  // The arc crosses the target's height at t1 and again at t2, and the crossing nearer in
  // horizontal distance wins. A target below the muzzle makes t1 negative and a level one makes it
  // 0, so both use t2. At 63.4 degrees with v = 10 and g = 10, a level target 8 away gives t2 of
  // about 1.79.
  if (t1 > 0 && std::fabs(x - across * t1) < std::fabs(x - across * t2)) return t1;
  return t2;
}

float CalculateBallisticFlightTime(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                   float fireAngle) {
  return CalculateBallisticFlightTime(firePosition, targetPosition, launchSpeed, fireAngle, WorldGravity());
}

namespace {
// Aims at the last lead point `precision` times and moves it by the target's
// travel over that flight; `speedFor` gives the launch speed for an aim point.
template <typename SpeedFor>
Vector3 LeadArc(const Vector3& firePosition, const Vector3& targetPosition, const Vector3& targetVelocity,
                BallisticArcHeight arcHeight, float gravity, int precision, SpeedFor speedFor) {
  // A precision of 1 returns the target unmoved, unlike the linear version, which refines once.
  if (precision < 2) return targetPosition;
  Vector3 point = targetPosition;
  for (int i = 0; i < precision; ++i) {
    // Asked again on each pass because the speed for a fixed angle changes as the aim point moves.
    const float speed = speedFor(point);
    const float angle = CalculateBallisticFireAngle(firePosition, point, speed, arcHeight, gravity);
    if (std::isnan(angle)) return Vec3::zero;
    const float time = CalculateBallisticFlightTime(firePosition, point, speed, angle, gravity);
    if (std::isnan(time)) return Vec3::zero;
    point = targetPosition + targetVelocity * time;
  }
  return point;
}
}  // namespace

Vector3 CalculateBallisticLeadingTargetPointWithSpeed(const Vector3& firePosition, const Vector3& targetPosition,
                                                      const Vector3& targetVelocity, float launchSpeed,
                                                      BallisticArcHeight arcHeight, float gravity, int precision) {
  return LeadArc(firePosition, targetPosition, targetVelocity, arcHeight, gravity, precision,
                 [launchSpeed](const Vector3&) { return launchSpeed; });
}

Vector3 CalculateBallisticLeadingTargetPointWithSpeed(const Vector3& firePosition, const Vector3& targetPosition,
                                                      const Vector3& targetVelocity, float launchSpeed,
                                                      BallisticArcHeight arcHeight, int precision) {
  return CalculateBallisticLeadingTargetPointWithSpeed(firePosition, targetPosition, targetVelocity, launchSpeed,
                                                       arcHeight, WorldGravity(), precision);
}

Vector3 CalculateBallisticLeadingTargetPointWithAngle(const Vector3& firePosition, const Vector3& targetPosition,
                                                      const Vector3& targetVelocity, float launchAngle,
                                                      BallisticArcHeight arcHeight, float gravity, int precision) {
  // Finds the speed at which launchAngle hits the aim point, then LeadArc solves the angle again
  // from that speed. The arcHeight must therefore pick the arc launchAngle lies on, or the flight
  // time belongs to the other arc: 63.4 degrees at a level target 8 away needs a high mode, as a
  // low one would time the 26.6 degree shot.
  return LeadArc(firePosition, targetPosition, targetVelocity, arcHeight, gravity, precision,
                 [&](const Vector3& aimPoint) {
                   return Vec3::Magnitude(
                       CalculateBallisticFireVectorFromAngle(firePosition, aimPoint, launchAngle, gravity));
                 });
}

Vector3 CalculateBallisticLeadingTargetPointWithAngle(const Vector3& firePosition, const Vector3& targetPosition,
                                                      const Vector3& targetVelocity, float launchAngle,
                                                      BallisticArcHeight arcHeight, int precision) {
  return CalculateBallisticLeadingTargetPointWithAngle(firePosition, targetPosition, targetVelocity, launchAngle,
                                                       arcHeight, WorldGravity(), precision);
}

}  // namespace vexo::projectile::Ballistics
