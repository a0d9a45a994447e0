/*
 * Scalar, vector and rotation arithmetic as free functions that keep no state of their own. The
 * scalar helpers are the base: the vector and quaternion code borrows their clamping, sign and
 * degree conversion, and the quaternion code also normalises and crosses through the vector
 * functions before handing over to glm. Degenerate input such as a zero-length axis mostly yields
 * zero, identity or the target instead of a division by zero. The damping functions need the
 * caller to carry the velocity from one call to the next.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace vexo {

namespace Mathf {
float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works for a descending range: a = 10, b = 0, value = 4 gives -6 / -10 = 0.6.
float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // Critically damped spring; exp(-x) approximated by 1 / (1 + x + 0.48 x^2 + 0.235 x^3).
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees to maxSpeed * smoothTime is what caps the speed; target
  // is then moved to match the shortened distance, so originalTo keeps the real goal.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True when the step has passed the real target. Landing on it exactly prevents oscillation, and
  // the velocity becomes 0 because output already equals originalTo.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0.0f;
  }
  return output;
}
// floor rounds down, so negative input wraps upwards: t = -30, length = 360 gives -30 + 360 = 330.
// The clamp catches rounding just outside the range. length must be positive.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Folds a double-length cycle back on itself: t = 5, length = 3 gives 3 - |5 - 3| = 1.
float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
// Shortest signed turn, in (-180, 180]: from 10 to 350 the wrapped difference is 340, which
// becomes -20.
float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}
// The result is not wrapped: a = 350, b = 10, t = 1 gives 370.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }
bool Approximately(float a, float b) {
  // The tolerance grows with the larger operand; the Epsilon term keeps it above zero, so 0
  // compares equal to 0 under the strict test.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
}  // namespace Mathf

namespace Vec3 {
float Magnitude(const Vector3& v) { return std::sqrt(SqrMagnitude(v)); }
float SqrMagnitude(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
Vector3 Normalized(const Vector3& v) {
  float m = Magnitude(v);
  return m > 1e-5f ? v / m : zero;
}
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
  Vector3 delta = target - current;
  float distance = Magnitude(delta);
  if (distance <= maxDistance || distance == 0.0f) return target;
  return current + delta / distance * maxDistance;
}
// Dividing by the squared length means onNormal need not be unit length. A zero normal projects to
// zero, so ProjectOnPlane then returns v unchanged.
Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  float sqr = SqrMagnitude(onNormal);
  if (sqr < Mathf::Epsilon) return zero;
  return onNormal * (Dot(v, onNormal) / sqr);
}
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }
Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  float sqr = SqrMagnitude(v);
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}
Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
// normal must be unit length, as it is not normalised here.
Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
  return direction - 2.0f * Dot(normal, direction) * normal;
}
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
  Vector3 out;
  for (int i = 0; i < 3; ++i) {
    // Each axis is damped separately, so maxSpeed limits each component and a diagonal move can
    // exceed it.
    out[i] = Mathf::SmoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime, maxSpeed);
  }
  return out;
}
float Angle(const Vector3& from, const Vector3& to) {
  float denominator = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the cosine slightly past 1, where acos would return NaN.
  float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(dot) * Mathf::Rad2Deg;
}
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float unsignedAngle = Angle(from, to);
  // Parallel or opposite vectors have a zero cross product, and Sign(0) is +1, so a half turn
  // reads +180.
  float sign = Mathf::Sign(Dot(axis, Cross(from, to)));
  return unsignedAngle * sign;
}
}  // namespace Vec3

namespace Quat {
Quaternion Euler(float x, float y, float z) {
  Quaternion qx = glm::angleAxis(x * Mathf::Deg2Rad, Vector3(1, 0, 0));
  Quaternion qy = glm::angleAxis(y * Mathf::Deg2Rad, Vector3(0, 1, 0));
  Quaternion qz = glm::angleAxis(z * Mathf::Deg2Rad, Vector3(0, 0, 1));
  // The rightmost factor acts on a vector first: roll, then pitch, then yaw.
  return qy * qx * qz;
}
Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }

Vector3 ToEuler(const Quaternion& q) {
  // Inverse of qy * qx * qz: read the matrix R = Ry Rx Rz.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  float sinX = -m[2][1];
  sinX = Mathf::Clamp(sinX, -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y;
  float z;
  // Near a pitch of 90 degrees, yaw and roll turn about the same axis and the usual atan2
  // arguments approach zero.
  if (std::fabs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to 360 itself, so it is reported as 0.
    if (r >= 359.9999f) r = 0.0f;
    return r;
  };
  return {wrap(x * Mathf::Rad2Deg), wrap(y * Mathf::Rad2Deg), wrap(z * Mathf::Rad2Deg)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = Vec3::Normalized(axis);
  if (Vec3::SqrMagnitude(n) == 0.0f) return identity;
  return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = Vec3::Normalized(forward);
  if (Vec3::SqrMagnitude(f) == 0.0f) return identity;
  Vector3 r = Vec3::Cross(up, f);
  if (Vec3::SqrMagnitude(r) < 1e-10f) {
    // Forward parallel to up: pick any perpendicular right axis.
    r = Vec3::Cross(std::fabs(f.y) < 0.99f ? Vec3::up : Vec3::right, f);
  }
  // The cross product's length depends on the angle between up and forward; with r at unit length,
  // u comes out unit length too and the matrix is a pure rotation.
  r = Vec3::Normalized(r);
  Vector3 u = Vec3::Cross(f, r);
  glm::mat3 m(r, u, f);  // columns
  return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = Vec3::Normalized(from);
  Vector3 b = Vec3::Normalized(to);
  float d = Vec3::Dot(a, b);
  if (d > 0.999999f) return identity;
  // Opposite directions have no unique axis, so a half turn is made about any perpendicular one;
  // the second cross product covers vectors lying along x.
  if (d < -0.999999f) {
    Vector3 axis = Vec3::Cross(Vec3::right, a);
    if (Vec3::SqrMagnitude(axis) < 1e-6f) axis = Vec3::Cross(Vec3::up, a);
    return glm::angleAxis(Mathf::PI, Vec3::Normalized(axis));
  }
  return glm::rotation(a, b);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));
}
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  // q and -q are the same rotation; flipping one when the dot is negative blends along the shorter
  // way.
  Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(a * (1 - t) + bb * t);
}
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // The step becomes a fraction of the whole angle: 30 of 90 degrees gives t = 1/3, and the cap
  // stops it at the target.
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}
Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }
float Angle(const Quaternion& a, const Quaternion& b) {
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  // Angles below roughly 0.16 degrees read as 0, which makes RotateTowards return its target
  // directly.
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}
}  // namespace Quat

}  // namespace vexo
