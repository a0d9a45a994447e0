#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "tests/game/car/CarFixture.h"

namespace vexo::test {
namespace {

// A settled car on level ground at yaw 0, so world z is the car's forward direction and the
// velocity can be read straight from the world axes.
class ControllerStepTest : public CarWorldTest {
 protected:
  void SetUp() override {
    CarWorldTest::SetUp();
    floor = MakeFloor();
    car = MakeCar();
    Step(2);  // settle on the floor
  }
  float Forward() const { return car.body->velocity().z; }
  // The controller's right axis points to the car's left on level ground.
  float Leftward() const { return -car.body->velocity().x; }

  GameObject* floor = nullptr;
  TestCar car;
};

// One row of the step table: the speeds and throttle going in and the speeds expected after a
// single step. A leftward speed of 5 is a world x velocity of -5.
struct StepCase {
  const char* name;
  float forward, leftward, motor;
  float boost;  // 0: none
  float expectForward, expectLeftward;
};

// With a step of 0.02 s, full throttle from rest gives 100 * 0.02 = 2. Braking from 10 loses 40 *
// 0.02 = 0.8 to friction and 200 * 0.02 = 4 to the brake, leaving 5.2. Boost 2 doubles the top
// speed from 40 to 80, so at 60 the curve is read at 60 / 80 = 0.75.
TEST_F(ControllerStepTest, SinglePhysicsStepsOnLevelBaseGround) {
  const float dt = kDt;
  const auto& curve = car.controller->accelerationCurve;
  const StepCase cases[] = {
      {"full throttle from standstill", 0, 0, 1, 0, 100 * dt, 0},
      {"coasting loses forward friction", 10, 0, 0, 0, 10 - 40 * dt, 0},
      {"coasting never reverses", 0.5f, 0, 0, 0, 0, 0},
      {"sideways grip", 0, 5, 0, 0, 0, 5 - 80 * dt},
      {"sideways grip stops at zero", 0, 1, 0, 0, 0, 0},
      {"braking adds friction", 10, 0, -1, 0, 10 - 40 * dt - 200 * dt, 0},
      {"reversing uses reverse values", -1, 0, -1, 0, -1 - curve.Evaluate(1.0f / 20) * 50 * dt, 0},
      {"above top speed with throttle", 50, 0, 1, 0, 50 - 100 * dt, 0},
      {"above top speed coasting", 50, 0, 0, 0, 50 - 40 * dt, 0},
      {"boost x2 still accelerates at 60", 60, 0, 1, 2, 60 + curve.Evaluate(0.75f) * 200 * dt, 0},
      {"boost x2 sheds above 80", 81, 0, 1, 2, 81 - 200 * dt, 0},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A boost from an earlier row lasts 100 s and would still be running here, so it is stopped
    // before the row decides on its own.
    car.controller->StopBooster();
    if (c.boost > 0) car.controller->OnBooster(100, c.boost);
    car.controller->setMotor(c.motor);
    car.controller->setSteering(0);
    car.body->SetVelocity({-c.leftward, 0, c.forward});
    Step();
    EXPECT_NEAR(Forward(), c.expectForward, 1e-3f);
    EXPECT_NEAR(Leftward(), c.expectLeftward, 1e-3f);
    EXPECT_TRUE(car.controller->isGrounded());
    // Put the car back where it started so every case runs on the same ground.
    car.body->SetVelocity(Vec3::zero);
    car.sphere->transform()->SetPosition({0, 2, 0});
    Step();
  }
}

// A wall takes away the speed that drives into it and only a little of the
// speed along it: a glancing hit keeps most of the speed, a car held against
// the wall with the throttle open slides on, and only a square hit stops it.
// The wall's face is the plane x = 6; the car (radius 2) touches it at x = 4.
// Speeds kept (car defaults, top speed 40, throttle held; slowest after the
// first touch, then at the end): 10 deg 38.0 / 38.4, 30 deg 31.1 / 36.9,
// 60 deg 15.1 / 35.8, 90 deg 0 / 0; sliding along it for 2 s 39.7 / 39.7;
// pressed against it at 45 deg from a standstill, 37.0 after 2 s.
class WallTest : public CarWorldTest {
 protected:
  void SetUp() override {
    CarWorldTest::SetUp();
    MakeFloor();
    MakeGround("Wall", {6.5f, 4, 0}, {1, 8, 400});
  }
};

TEST_F(WallTest, SpeedKeptAfterHittingAWall) {
  struct Case {
    const char* name;
    float yaw;         // heading, degrees clockwise from +z; the wall is to the right
    float startX;      // 4: already touching the wall
    float startSpeed;  // along the heading
    float seconds;
    float minKept, maxKept;  // slowest horizontal speed after the first touch
    float minFinal;          // horizontal speed at the end
  };
  const Case cases[] = {
      {"glancing 10 deg at top speed", 10, 0, 40, 1.5f, 37, 41, 38},
      {"30 deg at top speed", 30, 0, 40, 1.5f, 30, 41, 36},
      {"60 deg at top speed", 60, 0, 40, 1.5f, 14, 41, 33},
      {"square on at top speed stops", 90, 0, 40, 1.5f, 0, 1, 0},
      {"sliding along it for 2 s", 2, 3.95f, 40, 2, 39, 41, 39},
      {"pressed against it from a standstill", 45, 3.95f, 0, 2, 0, 41, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestCar car = MakeCar({c.startX, 2, -150}, c.yaw);
    Step(2);
    const Vector3 heading{std::sin(glm::radians(c.yaw)), 0, std::cos(glm::radians(c.yaw))};
    car.body->SetVelocity(heading * c.startSpeed);
    car.controller->setMotor(1);
    car.controller->setSteering(0);
    bool touched = false;
    float slowest = 1e9f, speed = 0, furthest = 0;
    for (int i = 0; i < int(c.seconds / kDt); ++i) {
      Step();
      const Vector3 v = car.body->velocity();
      speed = glm::length(Vector3(v.x, 0, v.z));
      const float x = car.sphere->transform()->position().x;
      furthest = std::max(furthest, x);
      touched = touched || car.controller->isHittingSide() || x > 3.9f;
      if (touched) slowest = std::min(slowest, speed);
      ASSERT_TRUE(car.controller->CanMove());
    }
    EXPECT_TRUE(touched);
    EXPECT_GE(slowest, c.minKept);
    EXPECT_LE(slowest, c.maxKept);
    EXPECT_GE(speed, c.minFinal);
    // A fast hit sinks into the wall for a step or two; the wall pushes it back.
    EXPECT_LT(furthest, 4.6f) << "the wall holds the car";
    EXPECT_LT(car.sphere->transform()->position().x, 4.05f);
    RecordProperty(c.name, std::to_string(slowest) + " / " + std::to_string(speed));
    DestroyImmediate(car.root);
  }
}

// The side-hit effects still get a force and a place: the approach speed of
// the hit, at the contact.
TEST_F(WallTest, AHitReportsItsForceAndPosition) {
  TestCar car = MakeCar({0, 2, -150}, 30);
  Step(2);
  car.body->SetVelocity(Vector3(std::sin(glm::radians(30.0f)), 0, std::cos(glm::radians(30.0f))) * 40.0f);
  car.controller->setMotor(1);
  float force = 0;
  Vector3 where{0};
  for (int i = 0; i < 60 && force == 0; ++i) {
    Step();
    if (car.controller->hasHitSide(1)) {
      force = car.controller->getSideHitForce();
      where = car.controller->getSideHitPosition();
    }
  }
  EXPECT_NEAR(force, 20, 3) << "40 units/s at 30 deg drives 20 units/s into the wall";
  EXPECT_NEAR(where.x, 6, 0.2f);
}

// The generated stages' edges: the first straight of Stage01 (road tile and
// both kerbs, with every collider under a kerb, as the stage file has them)
// must hold a car that drives at the kerb at any angle, at the slowest and the
// fastest car's top speed.
class StageEdgeTest : public CarWorldTest {
 protected:
  void SetUp() override {
    CarWorldTest::SetUp();
    std::ifstream file(std::string(VEXO_SOURCE_DIR) + "/assets/scenes/Stage01.json");
    const nlohmann::json scene = nlohmann::json::parse(file, nullptr, false);
    ASSERT_FALSE(scene.is_discarded());
    std::function<void(const nlohmann::json&, Vector3, bool)> walk = [&](const nlohmann::json& o, Vector3 at,
                                                                         bool underKerb) {
      if (o.value("name", "") == "Course" || o.value("name", "") == "Section0") {
        for (const auto& child : o.value("children", nlohmann::json::array())) walk(child, at, false);
        return;
      }
      const std::string name = o.value("name", "");
      // Road1 is the first tile; its two kerbs are the first two in the file.
      if (name == "Kerb" && ++kerbs > 2) return;
      const bool kerb = underKerb || name == "Kerb";
      if (name != "Road1" && !kerb) return;
      const auto& t = o.value("transform", nlohmann::json::object());
      ASSERT_EQ(t.value("euler", std::vector<float>{0, 0, 0}), (std::vector<float>{0, 0, 0}));
      const std::vector<float> p = t.value("position", std::vector<float>{0, 0, 0});
      at += Vector3(p[0], p[1], p[2]);
      for (const auto& c : o.value("components", nlohmann::json::array())) {
        if (c["type"] != "BoxCollider") continue;
        const std::vector<float> size = c["fields"]["size"];
        const std::vector<float> center = c["fields"].value("center", std::vector<float>{0, 0, 0});
        GameObject* box = MakeGround(name, at, {size[0], size[1], size[2]});
        box->GetComponent<BoxCollider>()->SetCenter({center[0], center[1], center[2]});
        if (name == "Road1") road = box;
        if (kerb) ++kerbColliders;
      }
      for (const auto& child : o.value("children", nlohmann::json::array())) walk(child, at, kerb);
    };
    for (const auto& o : scene["objects"]) walk(o, Vector3(0), false);
    ASSERT_TRUE(road);
    ASSERT_GE(kerbColliders, 2);
  }
  GameObject* road = nullptr;
  int kerbs = 0, kerbColliders = 0;
};

TEST_F(StageEdgeTest, KerbsHoldACarDrivenAtThemAtAnyAngle) {
  // The road is 16 m wide on x = -8..8 and runs from z = 0 to 80.
  for (float speed : {40.0f, 78.0f}) {
    for (float angle : {10.0f, 30.0f, 60.0f, 90.0f}) {
      for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << speed << " units/s at " << angle << " deg, side " << side);
        TestCar car = MakeCar({0, 2, 5}, side * angle);
        car.controller->maxSpeedForward = speed;
        Step(2);
        car.body->SetVelocity(Vector3(side * std::sin(glm::radians(angle)), 0, std::cos(glm::radians(angle))) * speed);
        car.controller->setMotor(1);
        float widest = 0, lowest = 10;
        for (int i = 0; i < int(70 / speed / kDt); ++i) {  // 70 m: still on this tile
          Step();
          const Vector3 p = car.sphere->transform()->position();
          widest = std::max(widest, std::fabs(p.x));
          lowest = std::min(lowest, p.y);
        }
        // The sphere (radius 2) meets the kerb's face at |x| = 6; a fast hit sinks in a little.
        EXPECT_LT(widest, 7.0f);
        EXPECT_GT(lowest, 1.5f) << "the car stays on the road";
        EXPECT_TRUE(car.controller->CanMove());
        DestroyImmediate(car.root);
      }
    }
  }
}

// The speed must rise in every one of the 150 steps yet stay at or below 80. Three seconds at 80
// cover at most 240 units, so a start at z = -150 keeps the car on the floor, which ends at z =
// 200.
TEST_F(ControllerStepTest, BoostTwoSettlesAtTwiceTheTopSpeed) {
  car.controller->OnBooster(1000, 2);
  car.controller->setMotor(1);
  car.sphere->transform()->SetPosition({0, 2, -150});
  car.body->SetVelocity({0, 0, 70});
  float previous = 70;
  for (int i = 0; i < 150; ++i) {
    Step();
    ASSERT_GT(Forward(), previous);
    ASSERT_LE(Forward(), 80.0f);
    previous = Forward();
  }
  EXPECT_GT(Forward(), 77.0f);
}

// The push replaces the velocity instead of adding to it: the 30 forward is gone after the step,
// and gravity takes nothing from the 10 upward. The next step does, leaving 10 - 80 * 0.02 = 8.4.
// The multiplier outlives the push because the boost lasts 0.5 s.
TEST_F(ControllerStepTest, PushSetsTheVelocityForExactlyOneStep) {
  car.controller->setMotor(1);
  car.body->SetVelocity({0, 0, 30});
  const Vector3 push{5, 10, 0};
  car.controller->OnBooster(0.5f, 1.5f, push);
  Step();
  Vector3 v = car.body->velocity();
  EXPECT_NEAR(v.x, push.x, 1e-4f);
  EXPECT_NEAR(v.y, push.y, 1e-4f);
  EXPECT_NEAR(v.z, push.z, 1e-4f);
  EXPECT_EQ(car.controller->boostAddend, Vec3::zero);
  EXPECT_FLOAT_EQ(car.controller->getBoostMultiplier(), 1.5f);
  Step();  // airborne now: only gravity acts
  EXPECT_NEAR(car.body->velocity().y, push.y - 80 * kDt, 1e-3f);
  EXPECT_NEAR(car.body->velocity().x, push.x, 1e-4f);
}

// Full steering turns the car 200 * 0.02 = 4 degrees in one step. With the steering force on, the
// turn depends on the forward speed: none at rest, and the opposite way in reverse.
TEST_F(ControllerStepTest, SteeringTable) {
  struct Case {
    const char* name;
    bool useSteeringForce;
    float forward;
    float expectYawDelta;
  };
  const Case cases[] = {
      {"raw steering turns at a standstill", false, 0, 200 * kDt},
      {"speed-scaled steering does not at a standstill", true, 0, 0},
      {"forward at speed turns right", true, 20, 200 * kDt},
      {"reversing inverts the steering", true, -10, -200 * kDt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the first case adds the surface; later cases find it on the floor and just change its
    // flag.
    floor->GetComponent<NiboCarSurface>() ? void() : void(AddSurface(floor, SurfaceType::Base));
    floor->GetComponent<NiboCarSurface>()->parameters.useSteeringForce = c.useSteeringForce;
    car.sphere->transform()->SetPositionAndRotation({0, 2, 0}, Quat::identity);
    car.body->SetVelocity({0, 0, c.forward});
    car.controller->setMotor(0);
    Step();  // the probe finds the record
    const float before = car.sphere->transform()->eulerAngles().y;
    // Set again because the probing step has already slowed the coasting car.
    car.body->SetVelocity({0, 0, c.forward});
    car.controller->setSteering(1);
    Step();
    car.controller->setSteering(0);
    // The wrapped difference is needed for the reversing case, where the yaw goes from 0 to 356
    // and has to read as -4.
    float delta = Mathf::DeltaAngle(before, car.sphere->transform()->eulerAngles().y);
    EXPECT_NEAR(delta, c.expectYawDelta, 1e-2f);
  }
}

// Ice overrides only the throttle, so the steering of 0.5 survives. The Force type also sets the
// steering to zero.
TEST_F(ControllerStepTest, IceForcesThrottleAndBlockedIceAlsoSteering) {
  NiboCarSurface* surface = AddSurface(floor, SurfaceType::Ice);
  car.controller->setMotor(0);
  car.controller->setSteering(0.5f);
  Step();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 0.5f);

  surface->parameters.surfaceType = SurfaceType::Force;
  car.controller->setMotor(0);
  Step();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 0);
}

// The forced throttle must wait for the race: in Intro the clock is stopped.
TEST_F(ControllerStepTest, IceDoesNotDriveTheCarBeforeTheRaceStarts) {
  // The stub registers itself as the race host when it awakes; from then on its state decides
  // whether the surface may take over the controls.
  auto* stage = GameObject::Create("Stage")->AddComponent<StageStub>();
  stage->state = GameState::Intro;
  AddSurface(floor, SurfaceType::Force);
  car.controller->setMotor(0);
  car.controller->setSteering(0.5f);
  Step(10);
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 0);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 0.5f);
  EXPECT_NEAR(car.sphere->transform()->position().z, 0, 1e-3f);

  // One step in Play is enough for the same surface to force the throttle and clear the steering.
  stage->state = GameState::Play;
  Step();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 0);
}

TEST_F(ControllerStepTest, ReadOutsOnLevelGround) {
  EXPECT_EQ(car.controller->getSurfaceType(), SurfaceType::Base);
  EXPECT_FALSE(car.controller->HitSurfaceInFrame());
  EXPECT_NEAR(car.controller->crossRight.x, -1, 1e-4f);
  EXPECT_NEAR(car.controller->crossUp.y, 1, 1e-4f);
  EXPECT_NEAR(car.controller->getSlopeDelta(), 0, 1e-4f);
  car.body->SetVelocity({-3, 0, 0});  // sliding to its left
  Step();
  EXPECT_GT(car.controller->rightVelocity, 0);
  Bounds b = car.controller->getBounds();
  // The length of 4 comes from the box collider of the test car, which is disabled by now; the
  // controller's bounds still carry its size.
  EXPECT_NEAR(b.size().z, 4, 1e-4f);
  EXPECT_FALSE(car.sphere->GetComponent<BoxCollider>()->enabled());
}

// Everything temporary is dropped, meaning steering, boost, pending push and invisibility, but a
// held throttle stays at 1.
TEST_F(ControllerStepTest, ResetControllerKeepsTheThrottle) {
  car.controller->setMotor(1);
  car.controller->setSteering(1);
  car.controller->OnBooster(2, 2, {1, 1, 1});
  car.controller->OnInvisible(3);
  car.controller->ResetController();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  EXPECT_FLOAT_EQ(car.controller->getSteering(), 0);
  EXPECT_FLOAT_EQ(car.controller->getBoostMultiplier(), 1);
  EXPECT_EQ(car.controller->boostAddend, Vec3::zero);
  EXPECT_FALSE(car.controller->IsInvisible());
  EXPECT_TRUE(car.controller->CanMove());
}

class SlopeTest : public CarWorldTest {};

// On the flat a step of full throttle adds 2. The slope value shifts that factor: 1 - 0.5 uphill
// gives 1, and 1 + 0.5 downhill gives 3.
TEST_F(SlopeTest, FortyFiveDegreesHalvesOrOneAndAHalfsTheDrive) {
  struct Case {
    const char* name;
    float yaw;  // 0 faces up the ramp, 180 down it
    float expectSlope, expectGain;
  };
  const Case cases[] = {{"uphill", 0, -0.5f, 0.5f * 100 * kDt}, {"downhill", 180, 0.5f, 1.5f * 100 * kDt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A slab rising towards +z at 45 degrees; the car sits on its surface.
    GameObject* ramp = MakeGround("Ramp", {0, 0, 0}, {60, 1, 60}, -45);
    const Vector3 normal = ramp->transform()->up();
    // Half the slab's thickness of 1 leads from its centre to its surface; the 2 added below is
    // the radius of the car's sphere.
    const Vector3 onSurface = normal * 0.5f;
    TestCar car = MakeCar(onSurface + normal * 2.0f, c.yaw);
    Step();
    EXPECT_TRUE(car.controller->isGrounded());
    EXPECT_NEAR(car.controller->getSlopeDelta(), c.expectSlope, 1e-3f);
    car.body->SetVelocity(Vec3::zero);
    car.controller->setMotor(1);
    Step();
    // The car's forward direction laid into the ramp's surface. On level ground the same product
    // gives +z for a car at yaw 0.
    const Vector3 along = Vec3::Normalized(Vec3::Cross(-normal, car.sphere->transform()->right()));
    EXPECT_NEAR(Vec3::Dot(car.body->velocity(), along), c.expectGain, 1e-3f);
    // Removed at once, so the next case does not start with two ramps and two cars in the same
    // place.
    DestroyImmediate(car.root);
    DestroyImmediate(ramp);
  }
}

}  // namespace
}  // namespace vexo::test
