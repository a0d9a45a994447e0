// The aiming functions against values worked out by hand (g = 10 throughout,
// launch speed sqrt(200) for the arcs, so that the angles come out round).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "game/projectile/Ballistics.h"

namespace vexo::projectile {
namespace {

using namespace Ballistics;
using Arc = BallisticArcHeight;

const Vector3 kOrigin{0, 0, 0};
const float kSpeed = std::sqrt(200.0f);
constexpr float kG = 10;

TEST(Ballistics, LinearFlightTimeCoversTheDistanceUnderAcceleration) {
  struct Case {
    float distance, speed, acceleration, time;
  };
  const Case cases[] = {
      {10, 5, 0, 2},     // no acceleration: d / v
      {10, 0, 5, 2},     // from rest: d = a t^2 / 2
      {12, 2, 4, 2},     // 2 * 2 + 4 * 4 / 2 = 12
      {7, 3.5f, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CalculateLinearFlightTime(kOrigin, {0, 0, c.distance}, c.speed, c.acceleration), c.time, 1e-5f);
  }
  // The direction does not matter, only the distance.
  EXPECT_NEAR(CalculateLinearFlightTime({1, 1, 1}, {4, 5, 1}, 5, 0), 1, 1e-5f);
}

TEST(Ballistics, LinearFireVectorAndLeadPoint) {
  const Vector3 v = CalculateLinearFireVector(kOrigin, {3, 0, 4}, 10);
  EXPECT_NEAR(v.x, 6, 1e-5f);
  EXPECT_NEAR(v.z, 8, 1e-5f);
  EXPECT_NEAR(Vec3::Magnitude(CalculateLinearFireVector(kOrigin, {3, 0, 4}, 0)), 0.001f, 1e-7f);

  const Vector3 target{0, 0, 10}, moving{1, 0, 0};
  EXPECT_EQ(CalculateLinearLeadingTargetPoint(kOrigin, target, moving, 10, 0, 0), target);
  EXPECT_NEAR(CalculateLinearLeadingTargetPoint(kOrigin, target, moving, 10, 0, 1).x, 1, 1e-5f);
  // Second pass: the flight to (1, 0, 10) takes sqrt(101) / 10.
  EXPECT_NEAR(CalculateLinearLeadingTargetPoint(kOrigin, target, moving, 10, 0, 2).x, std::sqrt(101.0f) / 10, 1e-5f);
}

TEST(Ballistics, FireAnglesForEachArcChoice) {
  struct Case {
    Vector3 target;
    Arc arc;
    float angle;  // NaN: out of reach
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      // Level target 10 away: sin(2a) = g x / v^2 = 1/2.
      {{0, 0, 10}, Arc::UseHigh, 75},
      {{0, 0, 10}, Arc::UseLow, 15},
      {{0, 0, 10}, Arc::PreferHigh, 75},
      {{0, 0, 10}, Arc::PreferLow, 15},
      // 5 up at 10 away: tan a = (v^2 +- sqrt(D)) / (g x) = 3 or 1.
      {{10, 5, 0}, Arc::UseHigh, 71.565051f},
      {{10, 5, 0}, Arc::UseLow, 45},
      // Straight above or below: x is 0.
      {{0, 5, 0}, Arc::UseHigh, 90},
      {{0, -5, 0}, Arc::PreferHigh, 90},
      {{0, 5, 0}, Arc::UseLow, 90},
      {{0, -5, 0}, Arc::PreferLow, -90},
      // On the muzzle itself the low arc falls through to the formula and has
      // no answer (0 / 0); preferring it falls back to the high one.
      {{0, 0, 0}, Arc::UseLow, nan},
      {{0, 0, 0}, Arc::PreferLow, 90},
      // Too far for the speed: D < 0.
      {{0, 0, 30}, Arc::UseHigh, nan},
      {{0, 0, 30}, Arc::PreferLow, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "target (" << c.target.x << ", " << c.target.y << ", " << c.target.z
                                    << ") arc " << int(c.arc));
    const float angle = CalculateBallisticFireAngle(kOrigin, c.target, kSpeed, c.arc, kG);
    if (std::isnan(c.angle)) {
      EXPECT_TRUE(std::isnan(angle)) << angle;
    } else {
      EXPECT_NEAR(angle, c.angle, 1e-3f);
    }
  }
}

TEST(Ballistics, FlightTimeTakesTheBranchThatPassesTheTarget) {
  // Falling branch: 15 and 75 degrees to a level target 10 away.
  EXPECT_NEAR(CalculateBallisticFlightTime(kOrigin, {0, 0, 10}, kSpeed, 15, kG), 0.7320508f, 1e-4f);
  EXPECT_NEAR(CalculateBallisticFlightTime(kOrigin, {0, 0, 10}, kSpeed, 75, kG), 2.7320508f, 1e-4f);
  EXPECT_NEAR(CalculateBallisticFlightTime(kOrigin, {10, 5, 0}, kSpeed, 71.565051f, kG), 2.2360680f, 1e-4f);
  // A steep low arc meets a high, near target while still rising (the first root).
  EXPECT_NEAR(CalculateBallisticFlightTime(kOrigin, {5, 5, 0}, kSpeed, 53.557217f, kG), 0.5951879f, 1e-4f);
  EXPECT_NEAR(CalculateBallisticFlightTime(kOrigin, {5, 5, 0}, kSpeed, 81.442783f, kG), 2.3760790f, 1e-4f);
}

TEST(Ballistics, FireVectorsPointUpAtTheTarget) {
  const Vector3 fromAngle = CalculateBallisticFireVectorFromAngle(kOrigin, {0, 0, 10}, 15, kG);
  EXPECT_NEAR(fromAngle.x, 0, 1e-4f);
  EXPECT_NEAR(fromAngle.y, 3.6602540f, 1e-3f);
  EXPECT_NEAR(fromAngle.z, 13.660254f, 1e-3f);
  // An angle below the line to the target cannot reach it.
  EXPECT_EQ(CalculateBallisticFireVectorFromAngle(kOrigin, {10, 10, 0}, 30, kG), Vec3::zero);
  // Past straight up: 1 / cos a is negative.
  EXPECT_EQ(CalculateBallisticFireVectorFromAngle(kOrigin, {0, 0, 10}, 120, kG), Vec3::zero);

  const Vector3 fromSpeed = CalculateBallisticFireVectorFromVelocity(kOrigin, {10, 5, 0}, kSpeed, Arc::UseLow, kG);
  EXPECT_NEAR(fromSpeed.x, 10, 1e-3f);
  EXPECT_NEAR(fromSpeed.y, 10, 1e-3f);
  EXPECT_NEAR(fromSpeed.z, 0, 1e-4f);
  EXPECT_EQ(CalculateBallisticFireVectorFromVelocity(kOrigin, {0, 0, 30}, kSpeed, Arc::UseHigh, kG), Vec3::zero);
  // Straight up when the target is overhead; the horizontal direction is world forward.
  const Vector3 up = CalculateBallisticFireVectorFromVelocity(kOrigin, {0, 5, 0}, kSpeed, Arc::UseHigh, kG);
  EXPECT_NEAR(up.y, kSpeed, 1e-3f);
  EXPECT_NEAR(std::hypot(up.x, up.z), 0, 1e-3f);
}

TEST(Ballistics, LeadPointsFollowTheTargetForTheFlightTime) {
  const Vector3 target{0, 0, 10}, moving{0, 0, 1};
  EXPECT_EQ(CalculateBallisticLeadingTargetPointWithSpeed(kOrigin, target, moving, kSpeed, Arc::UseLow, kG, 1), target);
  // Each pass aims at the last lead point and adds the target's travel over that flight.
  Vector3 expected = target;
  for (int i = 0; i < 3; ++i) {
    const float angle = CalculateBallisticFireAngle(kOrigin, expected, kSpeed, Arc::UseLow, kG);
    expected = target + moving * CalculateBallisticFlightTime(kOrigin, expected, kSpeed, angle, kG);
  }
  const Vector3 lead = CalculateBallisticLeadingTargetPointWithSpeed(kOrigin, target, moving, kSpeed, Arc::UseLow, kG, 3);
  EXPECT_NEAR(lead.z, expected.z, 1e-4f);
  EXPECT_GT(lead.z, 10.7f);
  // Out of reach after the first pass: nothing to aim at.
  EXPECT_EQ(CalculateBallisticLeadingTargetPointWithSpeed(kOrigin, {0, 0, 30}, moving, kSpeed, Arc::UseLow, kG, 2),
            Vec3::zero);
  // With a fixed angle the speed is worked out for each pass; 15 degrees to 10 needs sqrt(200).
  const Vector3 byAngle = CalculateBallisticLeadingTargetPointWithAngle(kOrigin, target, {}, 15, Arc::UseLow, kG, 2);
  EXPECT_NEAR(byAngle.z, 10, 1e-4f);
}

TEST(Ballistics, WithoutAGravityArgumentTheWorldsGravityIsUsed) {
  World world;
  InstallPhysics(world);
  Physics::SetGravity({0, -kG, 0});
  EXPECT_NEAR(CalculateBallisticFireAngle(kOrigin, {0, 0, 10}, kSpeed, Arc::UseLow), 15, 1e-3f);
  EXPECT_NEAR(CalculateBallisticFlightTime(kOrigin, {0, 0, 10}, kSpeed, 15), 0.7320508f, 1e-4f);
}

}  // namespace
}  // namespace vexo::projectile
