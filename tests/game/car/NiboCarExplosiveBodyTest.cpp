/*
 * Puts a simulated car in reach of the things that can blow it up (bomb ground, obstacle volumes
 * and the kill height) and checks when the explosion comes, what it hides and how the car is put
 * back. The fixture builds a floor and a car and counts OnExplode events; a case then arranges a
 * cause, advances the world with Step and compares the count. Step order matters, because an
 * overlap found in one step acts in the next. The last part covers the stage's view of the car and
 * a timed bomb zone that blows up, hides and restores an obstacle.
 */
#include <gtest/gtest.h>

#include "game/car/ContactDestroyer.h"
#include "game/car/NiboCarCamera.h"
#include "tests/game/car/CarFixture.h"

namespace vexo::test {
namespace {

class ExplosionTest : public CarWorldTest {
 protected:
  void SetUp() override {
    CarWorldTest::SetUp();
    floor = MakeFloor();
    car = MakeCar();
    car.explosive->OnExplode.Subscribe([this] { ++explosions; });
  }
  // The trigger box surrounds the place where the car stands, so the overlap begins without any
  // driving. As a trigger it reports the overlap instead of pushing the car out.
  GameObject* MakeObstacle(const std::string& name = "Spikes") {
    GameObject* go = MakeGround(name, {0, 1, 0}, {10, 4, 10});
    go->SetTag("Obstacle");
    go->GetComponent<BoxCollider>()->SetIsTrigger(true);
    return go;
  }

  GameObject* floor = nullptr;
  TestCar car;
  int explosions = 0;
};

// The count starts at 3 and drops by one for each grounded step: two steps leave 1, and the third
// uses it up and sets off the explosion. The blast then swaps the sphere and model for the loose
// parts, and the car can no longer move.
TEST_F(ExplosionTest, BombGroundBlowsUpOnTheThirdGroundedStep) {
  AddSurface(floor, SurfaceType::Bomb);
  Step(2);
  EXPECT_EQ(explosions, 0);
  EXPECT_EQ(car.controller->bombFloorCount, 1);
  Step();
  EXPECT_EQ(explosions, 1);
  EXPECT_TRUE(car.explosive->hasExploded());
  EXPECT_FALSE(car.controller->CanMove());
  EXPECT_FALSE(car.sphere->activeSelf());
  EXPECT_FALSE(car.model->activeSelf());
  EXPECT_TRUE(car.parts->activeSelf());
}

// Leaving bomb ground gives back the full 3 rather than pausing the count. From 1 it goes to 3,
// and two further bomb steps leave 1 again; without the refill the first of them would already
// explode.
TEST_F(ExplosionTest, OneStepOffBombGroundRefillsTheCount) {
  NiboCarSurface* surface = AddSurface(floor, SurfaceType::Bomb);
  Step(2);
  surface->parameters.surfaceType = SurfaceType::Base;
  Step();
  EXPECT_EQ(car.controller->bombFloorCount, 3);
  surface->parameters.surfaceType = SurfaceType::Bomb;
  Step(2);
  EXPECT_EQ(explosions, 0);
  Step();
  EXPECT_EQ(explosions, 1);
}

TEST_F(ExplosionTest, NothingBlowsUpOutsidePlay) {
  auto* stage = GameObject::Create("Stage")->AddComponent<StageStub>();
  AddSurface(floor, SurfaceType::Bomb);
  auto* killer = GameObject::Create("Kill")->AddComponent<ContactDestroyer>();
  killer->carController.Reset(car.controller);
  killer->yDestroyPoint = 5;  // the car is below it from the start
  for (GameState s : {GameState::Intro, GameState::Pause, GameState::GameOver, GameState::Win}) {
    stage->state = s;
    // Four steps are one more than bomb ground needs in play, so a blast that ignored the state
    // would show up here.
    Step(4);
    EXPECT_EQ(explosions, 0) << EnumName(s);
  }
  stage->state = GameState::Play;
  Step();
  EXPECT_EQ(explosions, 1);
}

// Invisibility holds back the blast but not the bookkeeping: the entered volume is counted while
// the car is invisible, so the next step after it ends finds the count at 1 and explodes without a
// new contact.
TEST_F(ExplosionTest, InvisibleCarIgnoresObstaclesUntilItEnds) {
  car.controller->OnInvisible(10);
  MakeObstacle();
  Step(5);
  EXPECT_EQ(car.controller->enteredObstacle, 1);
  EXPECT_EQ(explosions, 0);
  car.controller->StopInvisible();
  Step();
  EXPECT_EQ(explosions, 1);
}

TEST_F(ExplosionTest, ObstacleOutsideInvisibilityBlowsUpAtOnce) {
  MakeObstacle();
  Step();  // the overlap is reported after this step
  EXPECT_EQ(explosions, 0);
  Step();
  EXPECT_EQ(explosions, 1);
}

// A volume that goes away around the car reports no leave; the car must not
// keep counting it and blow up on open road later.
TEST_F(ExplosionTest, VanishingObstacleVolumeIsCountedOut) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> remove;
  };
  const Case cases[] = {
      {"deactivated", [](GameObject* go) { go->SetActive(false); }},
      {"collider disabled", [](GameObject* go) { go->GetComponent<BoxCollider>()->SetEnabled(false); }},
      {"destroyed", [](GameObject* go) { Destroy(go); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 0.1 s is five steps of 0.02 s. The volume is entered and taken away while the car is still
    // invisible, and the ten steps that follow outlast the invisibility, so a count left at 1
    // would explode the car.
    car.controller->OnInvisible(0.1f);
    Ref<GameObject> obstacle(MakeObstacle());
    Step(2);
    ASSERT_EQ(car.controller->enteredObstacle, 1);
    c.remove(obstacle.get());
    Step(10);  // invisibility runs out meanwhile
    EXPECT_FALSE(car.controller->IsInvisible());
    EXPECT_EQ(car.controller->enteredObstacle, 0);
    EXPECT_EQ(explosions, 0);
    if (obstacle) DestroyImmediate(obstacle.get());
    Step();
  }
}

// The kill height's explosion is a fall, told apart from a blast so the
// game-over screen can say which; the next blast is a blast again.
TEST_F(ExplosionTest, AFallBelowTheKillHeightIsToldApartFromABlast) {
  auto* killer = GameObject::Create("Kill")->AddComponent<ContactDestroyer>();
  killer->carController.Reset(car.controller);
  killer->yDestroyPoint = 5;
  Step();
  ASSERT_EQ(explosions, 1);
  EXPECT_TRUE(car.explosive->LastExplosionWasFall());

  killer->yDestroyPoint = -100;
  car.explosive->restore();
  car.explosive->TransportToRestorePosition();
  car.controller->Bomb();
  ASSERT_EQ(explosions, 2);
  EXPECT_FALSE(car.explosive->LastExplosionWasFall());
}

// The first step only records the overlap, so the second finds both the obstacle and the kill
// height ready to act. The first cause marks the car as exploded, and further ones, Bomb()
// included, add nothing until it is restored.
TEST_F(ExplosionTest, TwoCausesInOneStepGiveOneExplosion) {
  auto* killer = GameObject::Create("Kill")->AddComponent<ContactDestroyer>();
  killer->carController.Reset(car.controller);
  MakeObstacle();
  Step();
  killer->yDestroyPoint = 5;  // and the kill height in the same frame
  Step();
  EXPECT_EQ(explosions, 1);
  car.controller->Bomb();
  Step();
  EXPECT_EQ(explosions, 1);
}

TEST_F(ExplosionTest, KillHeightIgnoresInvisibility) {
  auto* killer = GameObject::Create("Kill")->AddComponent<ContactDestroyer>();
  killer->carController.Reset(car.controller);
  killer->yDestroyPoint = -2;
  car.controller->OnInvisible(10);
  Step();
  car.sphere->transform()->SetPosition({0, -3, 0});
  Step();
  EXPECT_EQ(explosions, 1) << car.sphere->transform()->position().y;
}

// A stage's kill height is authored before the car exists: it finds the car put in later.
TEST_F(ExplosionTest, KillHeightWithoutAnAuthoredCarWatchesTheStageCar) {
  auto* killer = GameObject::Create("KillHeight")->AddComponent<ContactDestroyer>();
  killer->yDestroyPoint = -2;
  Step(2);
  EXPECT_EQ(killer->carController.get(), car.controller);
  EXPECT_EQ(explosions, 0);
  car.sphere->transform()->SetPosition({0, -3, 0});
  Step();
  EXPECT_EQ(explosions, 1);
}

TEST_F(ExplosionTest, PartsFlyUpwardAndRestartFromTheirRecordedPoses) {
  Step();
  std::vector<Vector3> recorded;
  for (auto& part : car.explosive->carParts) recorded.push_back(part->transform()->localPosition());
  ASSERT_EQ(recorded.size(), 3u);

  GameObject* spawn = GameObject::Create("Spawn");
  spawn->transform()->SetPositionAndRotation({10, 2, 10}, Quat::Euler(0, 90, 0));
  car.explosive->SetSpawnPoint(spawn->transform());
  car.explosive->SetTempRestorePosition({0, 50, -50});

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    car.explosive->explode();
    for (size_t i = 0; i < car.explosive->carParts.size(); ++i) {
      Rigidbody* part = car.explosive->carParts[i].get();
      EXPECT_GE(part->velocity().y, 0.0f);
      // The launch is an impulse of 30, so the speed is 30 divided by the mass: a part of mass 2
      // would leave at 15. It is read before any step, while gravity has not yet changed it.
      EXPECT_NEAR(Vec3::Magnitude(part->velocity()), 30.0f / part->mass(), 1e-3f);
      EXPECT_NEAR(Vec3::Distance(part->transform()->localPosition(), recorded[i]), 0, 1e-4f);
    }
    Step(30);  // the parts fly and land somewhere
    // Coming back takes two calls. restore() ends the exploded state and parks the car at the
    // temporary place, already turned to the spawn's 90 degrees; TransportToRestorePosition() then
    // moves it to the spawn point, with sphere and model shown.
    car.explosive->restore();
    EXPECT_FALSE(car.explosive->exploded);
    EXPECT_FALSE(car.parts->activeSelf());
    EXPECT_NEAR(Vec3::Distance(car.sphere->transform()->position(), {0, 50, -50}), 0, 1e-4f);
    EXPECT_NEAR(car.sphere->transform()->eulerAngles().y, 90, 1e-3f);
    Step(2);
    car.explosive->TransportToRestorePosition();
    EXPECT_TRUE(car.sphere->activeSelf());
    EXPECT_TRUE(car.model->activeSelf());
    EXPECT_NEAR(Vec3::Distance(car.sphere->transform()->position(), {10, 2, 10}), 0, 1e-4f);
    Step();
  }
  EXPECT_EQ(explosions, 2);
}

}  // namespace
}  // namespace vexo::test

#include "game/car/SimpleBombTrigger.h"

namespace vexo::test {
namespace {

// An explosive obstacle as the course builds it: a body that can blow up and come back.
class ExplosiveObstacle : public Behaviour, public BombTriggerTarget {
 public:
  bool hasExploded() const override { return exploded; }
  // Both calls are only recorded and leave the object active, so hiding and showing the barrel is
  // the trigger's work.
  void explode() override {
    exploded = true;
    ++explosions;
  }
  void restore() override {
    exploded = false;
    ++restores;
  }
  bool exploded = false;
  int explosions = 0, restores = 0;
};

// The stage drives the car only through RaceCar and RaceCamera.
TEST_F(ExplosionTest, TheStagePlacesAndFollowsTheCarThroughItsInterfaces) {
  RaceCar& stageCar = *car.explosive;
  car.body->SetVelocity({0, 0, 25});
  car.controller->setSteering(1);
  stageCar.PlaceController({5, 2, 30}, Quat::Euler(0, 90, 0));
  EXPECT_EQ(car.sphere->transform()->position(), Vector3(5, 2, 30));
  EXPECT_LT(Quat::Angle(car.sphere->transform()->rotation(), Quat::Euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(car.body->velocity(), Vector3(0));
  EXPECT_EQ(car.controller->getSteering(), 0.0f);
  EXPECT_EQ(stageCar.FollowTarget(), car.sphere->transform());
  Step();
  EXPECT_NEAR(car.sphere->transform()->position().z, 30, 0.5f) << "the body went with the transform";

  RaceCamera& camera = *GameObject::Create("Camera")->AddComponent<NiboCarCamera>();
  camera.SetFollowCar(stageCar);
  auto& followCamera = static_cast<NiboCarCamera&>(camera);
  EXPECT_EQ(followCamera.whatToFollow.get(), car.controller);
  EXPECT_TRUE(followCamera.followObject);
  camera.SetFollowObject(false);
  EXPECT_FALSE(followCamera.followObject);
}

TEST_F(CarWorldTest, BombTriggerHidesTheObstacleAfterEightSecondsAndRestoresItAfterThirteen) {
  GameObject* zone = MakeGround("BombZone", {0, 0, 0}, {10, 10, 10});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<SimpleBombTrigger>();
  GameObject* barrel = GameObject::Create("Barrel");
  barrel->transform()->SetPosition({0, 0, 20});
  auto* rb = barrel->AddComponent<Rigidbody>();
  // Without gravity the barrel stays inside the zone, which has no floor to hold it.
  rb->SetUseGravity(false);
  barrel->AddComponent<SphereCollider>();
  auto* obstacle = barrel->AddComponent<ExplosiveObstacle>();
  Step();
  barrel->transform()->SetPosition({0, 0, 0});
  Step(2);
  EXPECT_EQ(obstacle->explosions, 1);
  // Blown up in the frame ending at 0.06 s.
  Step(390);  // 7.86 s
  // The delays run from the blast at 0.06 s: hidden at about 8.06 s and back at about 13.06 s. The
  // checks sit 0.2 s to either side, so frame rounding cannot decide them.
  EXPECT_TRUE(barrel->activeSelf());
  Step(20);  // 8.26 s
  EXPECT_FALSE(barrel->activeSelf());
  Step(230);  // 12.86 s
  EXPECT_FALSE(barrel->activeSelf());
  barrel->transform()->SetPosition({0, 0, 20});  // it comes back where it started
  Step(20);  // 13.26 s
  EXPECT_TRUE(barrel->activeSelf());
  EXPECT_EQ(obstacle->restores, 1);
  EXPECT_FALSE(obstacle->exploded);
}

}  // namespace
}  // namespace vexo::test
