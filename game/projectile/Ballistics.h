#pragma once
// Aiming maths for projectiles: straight flights under a constant forward
// acceleration, and ballistic arcs under gravity. Angles are in degrees,
// positive upwards. The overloads without a gravity argument use the size of
// the physics world's vertical gravity. A result that cannot be reached is
// NaN (angles, times) or the zero vector (fire vectors, lead points).
#include "engine/core/Math.h"

namespace vexo::projectile {

enum class BallisticArcHeight { UseHigh = 0, UseLow = 1, PreferHigh = 2, PreferLow = 3 };

namespace Ballistics {

// Towards the target at `launchSpeed` (a speed of 0 counts as 0.001).
Vector3 CalculateLinearFireVector(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed);
// Time to cover the distance starting at `launchSpeed` and speeding up by `acceleration`.
float CalculateLinearFlightTime(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                float acceleration);
// Where a target moving at `targetVelocity` will be when a straight shot
// reaches it, refined `precision` times (below 1: the target itself).
Vector3 CalculateLinearLeadingTargetPoint(const Vector3& firePosition, const Vector3& targetPosition,
                                          const Vector3& targetVelocity, float launchSpeed, float acceleration,
                                          int precision = 2);

// The launch angle that lands on the target at `launchSpeed`; NaN when it is out of reach.
float CalculateBallisticFireAngle(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                  BallisticArcHeight arcHeight, float gravity);
float CalculateBallisticFireAngle(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                  BallisticArcHeight arcHeight);

// The launch velocity that lands on the target at `launchAngle`.
Vector3 CalculateBallisticFireVectorFromAngle(const Vector3& firePosition, const Vector3& targetPosition,
                                              float launchAngle, float gravity);
Vector3 CalculateBallisticFireVectorFromAngle(const Vector3& firePosition, const Vector3& targetPosition,
                                              float launchAngle);

// The launch velocity of `launchSpeed` that lands on the target.
Vector3 CalculateBallisticFireVectorFromVelocity(const Vector3& firePosition, const Vector3& targetPosition,
                                                 float launchSpeed, BallisticArcHeight arcHeight, float gravity);
Vector3 CalculateBallisticFireVectorFromVelocity(const Vector3& firePosition, const Vector3& targetPosition,
                                                 float launchSpeed, BallisticArcHeight arcHeight);

// Time until an arc fired at `fireAngle` reaches the target's height, on the
// branch (rising or falling) that passes nearer the target.
float CalculateBallisticFlightTime(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                   float fireAngle, float gravity);
float CalculateBallisticFlightTime(const Vector3& firePosition, const Vector3& targetPosition, float launchSpeed,
                                   float fireAngle);

// Lead points for arcs, refined `precision` times (below 2: the target itself).
Vector3 CalculateBallisticLeadingTargetPointWithSpeed(const Vector3& firePosition, const Vector3& targetPosition,
                                                      const Vector3& targetVelocity, float launchSpeed,
                                                      BallisticArcHeight arcHeight, float gravity, int precision);
Vector3 CalculateBallisticLeadingTargetPointWithSpeed(const Vector3& firePosition, const Vector3& targetPosition,
                                                      const Vector3& targetVelocity, float launchSpeed,
                                                      BallisticArcHeight arcHeight, int precision);
Vector3 CalculateBallisticLeadingTargetPointWithAngle(const Vector3& firePosition, const Vector3& targetPosition,
                                                      const Vector3& targetVelocity, float launchAngle,
                                                      BallisticArcHeight arcHeight, float gravity, int precision);
Vector3 CalculateBallisticLeadingTargetPointWithAngle(const Vector3& firePosition, const Vector3& targetPosition,
                                                      const Vector3& targetVelocity, float launchAngle,
                                                      BallisticArcHeight arcHeight, int precision);

}  // namespace Ballistics
}  // namespace vexo::projectile
