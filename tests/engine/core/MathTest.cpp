/*
 * Pins down the sign and axis conventions of the vector and quaternion helpers, and the scalar
 * helpers at their limits. Rotations are checked by turning a known axis and comparing the
 * resulting vector, which avoids depending on quaternion signs. Changing a sign or a rotation
 * order in the maths code should show up here first.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace vexo;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// The axis conventions every other module relies on: x right, y up, z forward,
// positive yaw turns clockwise seen from above, positive pitch looks down.
TEST(MathConventions, EulerTurnsAxesAsDocumented) {
  // In {90, 90, 0}, pitch turns forward to down and yaw about the vertical leaves it there. With
  // yaw applied first the result would be right, so this row fixes the order.
  struct Case {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
  } cases[] = {
      {{0, 90, 0}, Vec3::forward, Vec3::right},
      {{0, -90, 0}, Vec3::forward, Vec3::left},
      {{0, 180, 0}, Vec3::forward, Vec3::back},
      {{90, 0, 0}, Vec3::forward, Vec3::down},
      {{-90, 0, 0}, Vec3::forward, Vec3::up},
      {{0, 0, 90}, Vec3::right, Vec3::up},
      {{0, 90, 0}, Vec3::right, Vec3::back},
      // Roll first, then pitch, then yaw.
      {{90, 90, 0}, Vec3::forward, Vec3::down},
      {{0, 90, 90}, Vec3::right, Vec3::up},
      {{90, 0, 90}, Vec3::right, Vec3::forward},
  };
  for (const auto& c : cases) {
    // A failure inside ExpectNear reports the helper's own line, so the trace is what names the
    // row.
    SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectNear(Quat::Euler(c.euler) * c.input, c.expected);
  }
}

TEST(MathConventions, ToEulerRoundTrips) {
  const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 0}, {350, 10, 5}, {0, 0, 300}, {80, 200, 40}};
  for (const auto& e : cases) {
    Quaternion q = Quat::Euler(e);
    Quaternion back = Quat::Euler(Quat::ToEuler(q));
    // Compares the rotations and not the angles, because different Euler triples can describe the
    // same rotation.
    EXPECT_LT(Quat::Angle(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(MathConventions, LookRotationAndAngles) {
  ExpectNear(Quat::LookRotation(Vec3::right) * Vec3::forward, Vec3::right);
  ExpectNear(Quat::LookRotation(Vec3::right) * Vec3::up, Vec3::up);
  // Down is parallel to the vertical, so another up vector is passed to settle the roll.
  ExpectNear(Quat::LookRotation(Vec3::down, Vec3::forward) * Vec3::forward, Vec3::down);
  // Forward parallel to up still gives a valid rotation.
  ExpectNear(Quat::LookRotation(Vec3::up) * Vec3::forward, Vec3::up);
  EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vec3::right), 90.0f, 1e-4f);
  EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vector3(1, 0, 1)), 45.0f, 1e-4f);
  // A zero vector has no direction; the angle is defined as 0 and must not become NaN.
  EXPECT_EQ(Vec3::Angle(Vec3::zero, Vec3::right), 0.0f);
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::right, Vec3::up), 90.0f, 1e-4f);
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::left, Vec3::up), -90.0f, 1e-4f);
  EXPECT_NEAR(Quat::Angle(Quat::identity, Quat::Euler(0, 30, 0)), 30.0f, 1e-3f);
  Quaternion half = Quat::Slerp(Quat::identity, Quat::Euler(0, 90, 0), 0.5f);
  ExpectNear(half * Vec3::forward, Vec3::Normalized(Vector3(1, 0, 1)));
  ExpectNear(Quat::FromToRotation(Vec3::up, Vec3::forward) * Vec3::up, Vec3::forward);
  // Opposite vectors have a zero cross product, so the turn axis has to be chosen some other way.
  ExpectNear(Quat::FromToRotation(Vec3::up, Vec3::down) * Vec3::up, Vec3::down);
}

TEST(MathScalars, HelpersBehaveAtTheirEdges) {
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
  // An empty range would divide by zero; the result is 0 instead.
  EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  // A full step would reach 12, so the move stops at the target.
  EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
  // Takes the short way through 360: from 350 to 10 is +20, not -340.
  EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20.0f, 1e-4f);
  EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20.0f, 1e-4f);
  EXPECT_NEAR(Mathf::Repeat(-1, 360), 359.0f, 1e-4f);
  ExpectNear(Vec3::Normalized(Vec3::zero), Vec3::zero);
  float velocity = 0;
  float x = 0;
  // Runs ten seconds of steps. The velocity is passed by reference and must be kept between calls,
  // as the smoothing continues from it.
  for (int i = 0; i < 600; ++i) x = Mathf::SmoothDamp(x, 10, velocity, 0.3f, 1.0f / 60);
  EXPECT_NEAR(x, 10.0f, 1e-3f);
}
