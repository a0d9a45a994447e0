// Moving platforms, turntables and the decorative movers on a headless world
// with a fixed frame; the riding case drives the authored test car.
#include <cmath>
#include <vector>

#include "engine/assets/Prefab.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarVisuals.h"
#include "game/course/DecorativeMovers.h"
#include "game/course/PlatformMovement.h"
#include "game/course/PlatformRotate.h"
#include "tests/game/course/CourseFixture.h"

namespace vexo {
namespace {

using Type = PlatformMovement::MovementType;

// Shared set-up for the platform cases: a box platform standing at `origin`, plus a way to observe
// from outside where and how long it stops.
class PlatformTest : public CourseFixture {
 protected:
  // Waypoints are offsets from `origin`, where the object is placed before the component is added.
  // The fields are filled in before the first Frame(), so a test may still set allReset,
  // resetSwitch or easeAmount on the returned platform until then.
  PlatformMovement* MakeShuttle(std::vector<Vector3> waypoints, float speed, float wait, Type type = Type::Array) {
    GameObject* go = GameObject::Create("Platform");
    go->transform()->SetPosition(origin);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({6, 1, 6});
    auto* p = go->AddComponent<PlatformMovement>();
    p->startSwitchState = true;
    p->movmentType = type;
    p->localWaypoints = std::move(waypoints);
    p->speed = speed;
    p->waitTime = wait;
    return p;
  }

  // Runs `seconds` and lists the places where the platform stood still for
  // more than half a second, with how long it stood there.
  struct Stop {
    Vector3 at;
    float seconds;
  };
  // Compares the position after each frame with the one before and adds up the time without
  // movement. A pause is listed only once the platform moves again, so one still running when the
  // time is up is missing from the result; callers have to run a little past the last wait they
  // expect.
  std::vector<Stop> Pauses(Transform* t, float seconds) {
    std::vector<Stop> stops;
    Vector3 last = t->position();
    float still = 0;
    const int frames = int(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) {
      Frame();
      const Vector3 now = t->position();
      if (Vec3::Distance(now, last) < 1e-5f) {
        still += float(dt);
      } else {
        // Shorter halts, such as the single frame of a turn without a wait, are not counted as
        // stops.
        if (still > 0.5f) stops.push_back({last, still});
        still = 0;
      }
      last = now;
    }
    return stops;
  }

  Vector3 origin{10, 2, 0};
};

TEST(PlatformEase, IsIdentityWithoutEasingAndSteepInTheMiddle) {
  // The expected value fits x^a / (x^a + (1-x)^a) with a = 1 + 2 = 3: 1 / (1 + 27) = 0.0357. The
  // curve is symmetric about the middle, hence the mirrored value at 0.75, and with easing 0 the
  // exponent is 1 and x comes back unchanged.
  EXPECT_NEAR(PlatformMovement::Ease(0.25f, 2), 0.0357f, 1e-4f);
  EXPECT_NEAR(PlatformMovement::Ease(0.75f, 2), 1 - 0.0357f, 1e-4f);
  for (float x : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) EXPECT_NEAR(PlatformMovement::Ease(x, 0), x, 1e-6f);
}

TEST_F(PlatformTest, ShuttleRunsToTheLastWaypointAndBackWaitingAtEach) {
  struct Case {
    std::vector<Vector3> waypoints;
    std::vector<float> stopsZ;  // where it waits, in order
  };
  // The start is not a stop of its own, so each list begins with the second waypoint. An inner
  // waypoint is waited at in both directions: 4, 8, then 4 again on the way to 0.
  const Case cases[] = {
      {{{0, 0, 0}, {0, 0, 4}}, {4, 0, 4, 0}},
      {{{0, 0, 0}, {0, 0, 4}, {0, 0, 8}}, {4, 8, 4, 0, 4, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waypoints.size());
    PlatformMovement* p = MakeShuttle(c.waypoints, 4, 1);  // 1 s per leg, 1 s waits
    Frame();
    // Each stop costs 2 s, one travelling and one waiting, so four stops take 8 s. The extra 0.5 s
    // gets the platform moving again, without which Pauses() would not report the last one.
    const std::vector<Stop> stops = Pauses(p->transform(), 2.0f * float(c.stopsZ.size()) + 0.5f);
    ASSERT_GE(stops.size(), c.stopsZ.size());
    for (size_t i = 0; i < c.stopsZ.size(); ++i) {
      EXPECT_NEAR(stops[i].at.z, origin.z + c.stopsZ[i], 1e-4f) << "stop " << i;
      EXPECT_NEAR(stops[i].at.x, origin.x, 1e-4f);
      EXPECT_NEAR(stops[i].seconds, 1, 0.05f) << "stop " << i;
    }
    // The old platform has to be gone before the next case places another at the same origin.
    Destroy(p->gameObject());
    Frame();
  }
}

TEST_F(PlatformTest, ShuttleSwitchedOffMidLegFreezesAndThenGoesOn) {
  PlatformMovement* p = MakeShuttle({{0, 0, 0}, {0, 0, 10}}, 5, 0);  // 2 s leg
  Frame(26);                                                             // 0.5 s into the leg
  const float frozenAt = p->transform()->position().z;
  EXPECT_GT(frozenAt, origin.z + 1);
  p->SetSwitch(false);
  Frame(50);
  EXPECT_FLOAT_EQ(p->transform()->position().z, frozenAt);
  p->SetSwitch(true);
  Frame(50);
  // Another second at speed 5 adds 5 units to the roughly 2.5 already covered, which stays short
  // of the end at 10, so no turn blurs the result. The tolerance is one and a half frames of 0.1
  // units.
  EXPECT_NEAR(p->transform()->position().z, frozenAt + 5, 0.15f) << "the same leg, from where it stood";
}

TEST_F(PlatformTest, SlideOnceAndResetWithAndWithoutRestart) {
  for (bool allReset : {false, true}) {
    SCOPED_TRACE(allReset ? "allReset" : "carry on");
    // For AtOnce a single waypoint is enough: it is the destination, and the slide starts from
    // where the object stands.
    PlatformMovement* p = MakeShuttle({{0, 0, 6}}, 6, 0, Type::AtOnce);  // 1 s slide
    p->allReset = allReset;
    Frame(60);
    EXPECT_NEAR(p->transform()->position().z, origin.z + 6, 1e-4f);
    EXPECT_FALSE(p->isActive);
    Frame(10);
    EXPECT_NEAR(p->transform()->position().z, origin.z + 6, 1e-4f) << "stays at its destination";

    p->OnReset();
    EXPECT_TRUE(p->isActive);
    Frame();
    // One frame covers 0.12 units at speed 6, so a restarted slide is still below 0.2 here. The
    // next 25 frames bring it to about 3 and the 40 after that carry it past the full second it
    // needs.
    if (allReset) {
      // Progress 0 again: back at the start at once, then the slide again.
      EXPECT_LT(p->transform()->position().z, origin.z + 0.2f);
      Frame(25);
      EXPECT_GT(p->transform()->position().z, origin.z + 2);
      Frame(40);
    }
    // Without allReset the progress is kept, so the single frame after OnReset() already ends the
    // slide again at the destination and clears isActive.
    EXPECT_NEAR(p->transform()->position().z, origin.z + 6, 1e-4f);
    EXPECT_FALSE(p->isActive);
    Destroy(p->gameObject());
    Frame();
  }
}

TEST_F(PlatformTest, ResetRestartsTheShuttleRouteOnlyWithAllReset) {
  PlatformMovement* p = MakeShuttle({{0, 0, 0}, {0, 0, 4}}, 4, 0);
  p->allReset = true;
  p->resetSwitch = true;
  Frame(75);  // past the first end: travelling back, waypoints reversed
  // At 1 s per leg, 75 frames of 0.02 s end halfway through the return. The route is reversed in
  // place at its end, so the far waypoint is now first; the reset below has to undo that order as
  // well as the progress.
  ASSERT_NEAR(p->globalWaypoints.front().z, origin.z + 4, 1e-4f);
  p->OnReset();
  EXPECT_NEAR(p->globalWaypoints.front().z, origin.z, 1e-4f);
  Frame(25);
  EXPECT_NEAR(p->transform()->position().z, origin.z + 2, 0.1f) << "out along the first leg again";

  // OnStop() disables the component, and a later OnReset() must not enable it again.
  p->OnStop();
  EXPECT_FALSE(p->enabled());
  p->OnReset();
  Frame(20);
  EXPECT_FALSE(p->enabled()) << "a stopped section stays stopped";
}

TEST_F(PlatformTest, ARouteWithoutALegStaysAndSaysSoOnce) {
  std::vector<std::string> warnings;
  // Collects the warnings so they can be counted for each case. The lambda refers to the local
  // vector, so the earlier sink is put back at the end.
  Log::Sink previous = Log::SetSink([&](Log::Level level, const std::string& m) {
    if (level == Log::Level::Warning) warnings.push_back(m);
  });
  struct Case {
    std::vector<Vector3> waypoints;
    Type type;
  };
  const Case cases[] = {
      {{}, Type::Array},
      {{{0, 0, 3}}, Type::Array},                       // one waypoint: index modulo 0 / no leg
      {{{0, 0, 0}, {0, 0, 5}, {0, 0, 5}}, Type::Array},  // a leg of length 0
      {{}, Type::AtOnce},
      {{{0, 0, 0}}, Type::AtOnce},  // the destination is the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.waypoints.size() << " waypoints, type " << int(c.type));
    warnings.clear();
    PlatformMovement* p = MakeShuttle(c.waypoints, 3, 0, c.type);
    Frame(120);
    const Vector3 at = p->transform()->position();
    // Dividing by a leg of length 0 would give NaN or infinity, which this reports more clearly
    // than the comparison that follows.
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    // One empty leg rules out the whole route. In the third case the first leg is usable, and at
    // speed 3 the platform would have reached z = 5 after about 84 of the 120 frames, yet it must
    // not leave its origin.
    EXPECT_EQ(at, origin);
    // One warning over 120 frames: the message must not repeat each frame, and it has to name the
    // object so that the scene can be corrected.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Platform"), std::string::npos) << warnings[0];
    Destroy(p->gameObject());
    Frame();
  }
  Log::SetSink(previous);
}

class RotateTest : public PlatformTest {
 protected:
  // At 90 degrees a second the table turns 1.8 degrees in a 0.02 s frame. The start yaw does not
  // move the sweep, which stays centred on world forward.
  PlatformRotate* MakeTable(float yaw) {
    GameObject* go = GameObject::Create("Table");
    go->transform()->SetPositionAndRotation(origin, Quat::Euler(0, yaw, 0));
    auto* r = go->AddComponent<PlatformRotate>();
    r->startSwitchState = true;
    r->resetSwitch = true;
    r->rotationSpeed = 90;
    return r;
  }
  // Signed yaw from world forward, -180..180.
  static float Yaw(Transform* t) { return Mathf::DeltaAngle(0, t->eulerAngles().y); }
};

TEST_F(RotateTest, SweepStaysInsideItsFieldAndResetRestoresTheDirection) {
  PlatformRotate* r = MakeTable(0);
  r->useFov = true;
  r->fov = 90;
  float lowest = 0, highest = 0;
  for (int i = 0; i < 300; ++i) {
    Frame();
    lowest = std::min(lowest, Yaw(r->transform()));
    highest = std::max(highest, Yaw(r->transform()));
  }
  // The table turns round only after passing a limit, so it may overshoot 45 by up to two steps
  // (48.6), but it must come within one step of it (43.2). The 300 frames are 6 s, enough to reach
  // both ends more than once.
  const float step = 90 * float(dt);
  EXPECT_GT(highest, 45 - step);
  EXPECT_LT(highest, 45 + 2 * step);
  EXPECT_LT(lowest, -45 + step);
  EXPECT_GT(lowest, -45 - 2 * step);

  // Mid-sweep on the way back: a reset turns it the authored way again.
  while (!r->reverseSpeed) Frame();
  r->OnReset();
  EXPECT_FALSE(r->reverseSpeed);
  EXPECT_FLOAT_EQ(r->rotationSpeed, 90);
  // Read after the reset, so the comparison below shows only which way the next frame turns.
  const float before = Yaw(r->transform());
  Frame();
  EXPECT_GT(Yaw(r->transform()), before);
}

TEST_F(RotateTest, AFullFieldNeverReverses) {
  PlatformRotate* r = MakeTable(0);
  r->useFov = true;
  r->fov = 360;
  // Half of a 360 degree field is 180, exactly where signed yaw jumps to -180. Two turns cross
  // that point twice without the direction flipping.
  Frame(400);  // two whole turns
  EXPECT_FALSE(r->reverseSpeed);
  EXPECT_FLOAT_EQ(r->rotationSpeed, 90);
}

TEST_F(RotateTest, ATableOutsideItsSweepTurnsBackIntoIt) {
  // Starts 100 degrees off the middle of a 90 degree sweep, turning further out.
  PlatformRotate* r = MakeTable(100);
  r->useFov = true;
  r->fov = 90;
  // Getting from 100 back to the edge at 45 takes about 31 frames of 1.8 degrees; the remaining
  // ones leave time for the normal sweep to resume.
  Frame(120);
  EXPECT_LE(std::fabs(Yaw(r->transform())), 45 + 2 * 90 * float(dt)) << "back inside the sweep";

  // Pushed out while sweeping: it comes back as well.
  r->transform()->SetRotation(Quat::Euler(0, -120, 0));
  Frame(120);
  EXPECT_LE(std::fabs(Yaw(r->transform())), 45 + 2 * 90 * float(dt));
}

TEST_F(PlatformTest, DecorativeMoversTurnAboutTheVertical) {
  GameObject* a = GameObject::Create("Spinner");
  a->AddComponent<SimpleRotate>()->speed = 30;
  GameObject* b = GameObject::Create("Wheel");
  b->transform()->SetRotation(Quat::Euler(20, 10, 0));
  b->AddComponent<SimpleRotation>()->rotationSpeed = -60;
  GameObject* center = GameObject::Create("Center");
  center->transform()->SetRotation(Quat::Euler(0, 35, 0));
  GameObject* cloud = GameObject::Create("Cloud");
  cloud->AddComponent<SimpleCloud>()->center.Reset(center->transform());
  Frame(50);  // one second
  EXPECT_NEAR(a->transform()->eulerAngles().y, 30, 1e-3f);
  // From yaw 10, one second at -60 gives -50, which Euler angles may report as 310; DeltaAngle
  // brings it back to the signed value.
  EXPECT_NEAR(Mathf::DeltaAngle(0, b->transform()->eulerAngles().y), -50, 1e-2f);
  EXPECT_NEAR(b->transform()->eulerAngles().x, 0, 1e-3f) << "pitch and roll are dropped";
  EXPECT_NEAR(cloud->transform()->eulerAngles().y, 35, 1e-3f);
}

// The real car, standing on a shuttle and a lift, at 60 frames a second (so
// frames and 50 Hz physics steps do not line up).
class RidingTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Set after the base set-up, whose own frame length would otherwise stay in force.
    dt = 1.0 / 60;
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    GameObject* root = Instantiate(*Prefab::Load("prefabs/cars/test_car"));
    car = root->GetComponent<NiboCarVisuals>()->carController.get();
    ASSERT_TRUE(car);
    Frame();
  }
  // Points at the controller, which is reached through the visuals on the prefab root; the test
  // places and measures the car by this object's transform.
  NiboCarController* car = nullptr;
};

TEST_F(RidingTest, TheCarRidesAShuttleAndALiftWithoutSlidingOrJitter) {
  struct Case {
    std::vector<Vector3> waypoints;
  };
  for (const Case& c : {Case{{{0, 0, 0}, {12, 0, 0}}}, Case{{{0, 0, 0}, {0, 4, 0}}}}) {
    SCOPED_TRACE(c.waypoints.back().x > 0 ? "shuttle" : "lift");
    PlatformMovement* p = MakeShuttle(c.waypoints, 4, 0.5f);
    p->easeAmount = 1;
    Frame();
    // The platform's top is 0.5 above its centre, so the car drops the last stretch. Its velocity
    // is cleared because the second case reuses the car that rode the first platform.
    car->transform()->SetPositionAndRotation(origin + Vector3(0, 1.2f, 0), Quat::identity);
    car->clearVelocity();
    Frame(30);  // settle on the platform

    // Everything is measured relative to the platform: drift is the largest distance from this
    // settled offset, jump the largest change between two frames. Slow sliding shows in the first,
    // shaking in the second.
    const Vector3 start = car->transform()->position() - p->transform()->position();
    float drift = 0, jump = 0, travelled = 0;
    Vector3 last = start;
    Vector3 lastPlatform = p->transform()->position();
    for (int i = 0; i < 6 * 60; ++i) {
      Frame();
      const Vector3 offset = car->transform()->position() - p->transform()->position();
      drift = std::max(drift, Vec3::Distance(offset, start));
      jump = std::max(jump, Vec3::Distance(offset, last));
      travelled += Vec3::Distance(p->transform()->position(), lastPlatform);
      last = offset;
      lastPlatform = p->transform()->position();
    }
    // Guards against a pass with a platform that hardly moved. More than one and a half legs, 18
    // units for the shuttle and 6 for the lift, means it has also turned round.
    EXPECT_GT(travelled, 1.5f * Vec3::Magnitude(c.waypoints.back())) << "the platform went out and back";
    EXPECT_LT(drift, 0.3f) << "the car stayed where it stood on the platform";
    EXPECT_LT(jump, 0.1f) << "no frame-to-frame shaking against the platform";
    Destroy(p->gameObject());
    Frame();
  }
}

}  // namespace
}  // namespace vexo
