#pragma once
// Vector maths conventions used everywhere in the engine and the game:
// world x right, y up, z forward (left-handed, as the renderer draws it);
// angles in degrees at every interface. Euler(x, y, z) applies roll about z,
// then pitch about x, then yaw about y, so yaw +90 turns forward into right
// and pitch +90 turns forward into down.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace vexo {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.17549435e-38f;

float Clamp(float value, float min, float max);
float Clamp01(float value);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float value);
float MoveTowards(float current, float target, float maxDelta);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
float Repeat(float t, float length);
float PingPong(float t, float length);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
// +1 for zero and positive values, -1 for negative ones.
float Sign(float value);
bool Approximately(float a, float b);
}  // namespace Mathf

namespace Vec3 {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};

float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
// Zero vector for a (near) zero input instead of NaNs.
Vector3 Normalized(const Vector3& v);
float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
float Distance(const Vector3& a, const Vector3& b);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 Scale(const Vector3& a, const Vector3& b);
Vector3 Reflect(const Vector3& direction, const Vector3& normal);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = 1e30f);
// Unsigned angle in degrees, 0..180.
float Angle(const Vector3& from, const Vector3& to);
// Signed angle in degrees; positive when turning clockwise about `axis`
// seen from its tip (positive yaw about up turns forward towards right).
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
}  // namespace Vec3

namespace Quat {
inline const Quaternion identity{1, 0, 0, 0};

Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& euler);
// Euler angles in degrees, each in [0, 360), inverse of Euler().
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
Quaternion Inverse(const Quaternion& q);
float Angle(const Quaternion& a, const Quaternion& b);
float Dot(const Quaternion& a, const Quaternion& b);
}  // namespace Quat

}  // namespace vexo
