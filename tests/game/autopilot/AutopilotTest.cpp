// The autopilot's waits and jumps along a racing line, with a car that moves
// only where the test puts it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/InputFrame.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/autopilot/AutopilotInput.h"
#include "game/race/RaceCarMotion.h"
#include "game/race/RacingLine.h"

namespace vexo {
namespace {

class PlacedCar : public RaceCarMotion {
 public:
  void setMotor(float) override {}
  void setSteering(float) override {}
  void OnBooster(float, float) override {}
  void OnBooster(float, float, const Vector3&) override {}
  void StopBooster() override {}
  void OnInvisible(float) override {}
  void StopInvisible() override {}
  bool IsInvisible() const override { return false; }
  void clearVelocity() override {}
  void ResetController() override {}
  void Bomb() override {}
  SurfaceType getSurfaceType() const override { return SurfaceType::Base; }
  bool isGrounded() const override { return true; }
  float getGroundVelocity() const override { return speed; }
  // A car that turns at 1 rad/s: a bend of radius R takes it at R units/s.
  float CornerSpeed(float radius) const override { return radius; }
  float speed = 0;
};

class AutopilotLine : public testing::Test {
 protected:
  void SetUp() override {
    car = GameObject::Create("Car");
    car->AddComponent<PlacedCar>();
    ferry = GameObject::Create("Ferry");
    line = GameObject::Create("Line")->AddComponent<RacingLine>();
    for (int z = 0; z <= 60; z += 10) line->points.push_back({0, 0.5f, float(z)});
  }
  // One poll with the car at `z` (and the ferry at `ferryZ`).
  InputFrame Poll(float z, float ferryZ) {
    car->transform()->SetPosition({0, 0.5f, z});
    ferry->transform()->SetPosition({0, 0, ferryZ});
    InputFrame frame;
    pilot.Poll(frame);
    return frame;
  }

  World world;
  GameObject* car = nullptr;
  GameObject* ferry = nullptr;
  RacingLine* line = nullptr;
  AutopilotInput pilot{nullptr, false};
};

TEST_F(AutopilotLine, AWaitEndsOnlyWhenTheWatchedThingArrivesAgain) {
  RacingLine::Hold hold;
  hold.at = 2;
  hold.watch.Reset(ferry->transform());
  hold.until = {0, 0, 30};
  hold.within = 0.5f;
  line->holds.push_back(hold);

  EXPECT_TRUE(Poll(0, 30).Holds(KeyCode::UpArrow)) << "before the wait the car drives";
  // Found already there: it may leave any moment, so the car stops and waits.
  InputFrame frame = Poll(19, 30);
  EXPECT_FALSE(frame.Holds(KeyCode::UpArrow));
  EXPECT_TRUE(frame.Holds(KeyCode::DownArrow)) << "still rolling forward: brake";
  frame = Poll(19, 30);
  EXPECT_FALSE(frame.Holds(KeyCode::UpArrow));
  EXPECT_FALSE(frame.Holds(KeyCode::DownArrow)) << "standing: neither pedal";
  EXPECT_FALSE(Poll(19, 40).Holds(KeyCode::UpArrow)) << "gone";
  EXPECT_FALSE(Poll(19, 33).Holds(KeyCode::UpArrow)) << "coming back";
  EXPECT_TRUE(Poll(19, 30.2f).Holds(KeyCode::UpArrow)) << "arrived: go";
  EXPECT_TRUE(Poll(21, 40).Holds(KeyCode::UpArrow)) << "a wait is kept once";
}

TEST_F(AutopilotLine, RidingAWaitBrakesOnlyForMotionOnTheRide) {
  RacingLine::Hold hold;
  hold.at = 2;
  hold.watch.Reset(ferry->transform());
  hold.until = {0, 0, 50};
  hold.ride = true;
  line->holds.push_back(hold);
  Poll(19, 20);
  // Carried along by the ferry: standing on it, not braking.
  EXPECT_FALSE(Poll(20, 21).Holds(KeyCode::DownArrow));
  EXPECT_FALSE(Poll(21, 22).Holds(KeyCode::DownArrow));
  // Rolling forward on the ferry: brake.
  EXPECT_TRUE(Poll(23, 23).Holds(KeyCode::DownArrow));
}

// Before a bend the car cannot take at its speed, the autopilot lifts and
// then brakes, early enough to be at the bend's speed when it gets there; a
// slow car, or one far away, keeps the throttle open.
TEST_F(AutopilotLine, FastCarsSlowDownInTimeForABend) {
  // Straight along z to z = 60, then a bend of radius 20 (10.5 m legs, 30 deg each).
  line->points.clear();
  for (int z = 0; z <= 60; z += 10) line->points.push_back({0, 0.5f, float(z)});
  Vector3 p = line->points.back();
  for (int k = 1; k <= 3; ++k) {
    const float heading = glm::radians(30.0f * k);
    p += Vector3(std::sin(heading), 0, std::cos(heading)) * 10.47f;
    line->points.push_back(p);
  }
  auto* placed = car->GetComponent<PlacedCar>();
  struct Case {
    const char* name;
    float z, speed;
    bool throttle, brake;
  };
  const Case cases[] = {
      {"slow enough for the bend", 55, 14, true, false},
      {"fast, but far enough away to brake later", 0, 40, true, false},
      {"fast and near: brakes", 50, 40, false, true},
      {"a little over the bend's speed: lifts", 58, 18.5f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    placed->speed = c.speed;
    InputFrame frame = Poll(c.z, 0);
    EXPECT_EQ(frame.Holds(KeyCode::UpArrow), c.throttle);
    EXPECT_EQ(frame.Holds(KeyCode::DownArrow), c.brake);
  }
}

TEST_F(AutopilotLine, TheLineIsNotFollowedAcrossAJump) {
  // A portal after point 3 (z = 30): the line carries on 40 m to the right.
  for (size_t i = 4; i < line->points.size(); ++i) line->points[i].x = 40;
  line->jumpAfter = {3};
  EXPECT_TRUE(line->JumpsAfter(3));
  EXPECT_FALSE(line->JumpsAfter(2));
  const Vector3 aim = line->PointAhead(2, {0, 0.5f, 25}, 30);
  EXPECT_FLOAT_EQ(aim.x, 0) << "aims at the portal, not across the gap";
  EXPECT_FLOAT_EQ(aim.z, 30);
  const Vector3 after = line->PointAhead(4, {40, 0.5f, 40}, 5);
  EXPECT_FLOAT_EQ(after.x, 40);
  EXPECT_FLOAT_EQ(after.z, 45);
  // Straight ahead at the portal: no steering towards the far side.
  Poll(25, 0);
  EXPECT_FLOAT_EQ(pilot.steering(), 0);
}

}  // namespace
}  // namespace vexo
