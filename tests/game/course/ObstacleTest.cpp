// Debris, explosive bodies, the path vehicle and its bomb trigger.
#include "engine/path/PathCreator.h"
#include "game/car/SimpleBombTrigger.h"
#include "game/course/Destructible.h"
#include "game/course/DestructibleObstacle.h"
#include "game/course/ExplosiveBodies.h"
#include "game/course/PathFollower.h"
#include "game/course/Targetable.h"
#include "tests/game/course/CourseFixture.h"

namespace vexo {
namespace {

// Gives the tests loose parts to blow up and a way to read where a part lies relative to its
// parent.
class ObstacleTest : public CourseFixture {
 protected:
  // Three loose boxes under `parent`, each with its own body.
  static void AddParts(GameObject* parent) {
    for (int i = 0; i < 3; ++i) {
      GameObject* part = GameObject::Create("Part");
      part->transform()->SetParent(parent->transform(), false);
      part->transform()->SetLocalPosition({float(i) - 1, 0.5f, 0});
      // Turns of 0, 20 and 40 degrees give each part a rest rotation of its own, so restoring them
      // all to one common rotation would be noticed.
      part->transform()->SetLocalRotation(Quat::Euler(0, float(i) * 20, 0));
      part->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
      part->AddComponent<Rigidbody>();
    }
  }
  static Vector3 LocalOf(const Ref<Rigidbody>& rb) { return rb->transform()->localPosition(); }
};

// Follows one barrel from its start through the blast to the rebuilt state. The blast is set off
// by the target's death, and then asked for a second time to show that it happens once.
TEST_F(ObstacleTest, AnEnemyBodyExplodesOnceWhenItsTargetDiesAndAResetRebuildsIt) {
  GameObject* partsTemplate = GameObject::Create("BarrelParts");
  AddParts(partsTemplate);
  partsTemplate->SetActive(false);

  GameObject* barrel = GameObject::Create("Barrel");
  // Kept off until its fields are filled in, so that its components first run with the target, the
  // look and the parts template in place.
  barrel->SetActive(false);
  barrel->transform()->SetPosition({4, 0, 9});
  GameObject* look = GameObject::Create("Look");
  look->transform()->SetParent(barrel->transform(), false);
  auto* target = barrel->AddComponent<Targetable>();
  target->maxHealth = 1;
  auto* body = barrel->AddComponent<EnemyExplosiveBody>();
  body->targetable.Reset(target);
  body->visuals.Reset(look);
  body->partsTemplate = PoolTemplate(partsTemplate);
  barrel->SetActive(true);
  Frame();

  ASSERT_TRUE(body->mPartsContainer);
  ASSERT_EQ(body->parts.size(), 3u);
  EXPECT_FALSE(body->mPartsContainer->activeSelf());
  // The container must not be a child of the barrel: the dead target switches the barrel off, and
  // the parts would vanish with it.
  EXPECT_EQ(body->mPartsContainer->transform()->parent(), nullptr);
  std::vector<Vector3> rest;
  for (const auto& p : body->parts) rest.push_back(LocalOf(p));

  body->OnReset();  // never exploded: nothing changes
  EXPECT_TRUE(look->activeSelf());
  EXPECT_FALSE(body->mPartsContainer->activeSelf());

  target->TakeDamage(1);
  EXPECT_TRUE(body->hasExploded());
  EXPECT_FALSE(look->activeSelf());
  EXPECT_FALSE(barrel->activeSelf()) << "the dead target is switched off";
  ASSERT_TRUE(body->mPartsContainer->activeSelf()) << "the parts stay in view at the scene root";
  // Being at the scene root the container does not follow the barrel, so the blast has to place it
  // where the barrel stands.
  EXPECT_EQ(body->mPartsContainer->transform()->position(), Vector3(4, 0, 9));
  std::vector<Vector3> kicked;
  for (const auto& p : body->parts) {
    kicked.push_back(p->velocity());
    EXPECT_GE(p->velocity().y, 0) << "never into the ground";
  }
  // A second kick would change the velocities just recorded, so comparing them part by part shows
  // that the call did nothing.
  body->explode();  // again: nothing more happens
  for (size_t i = 0; i < kicked.size(); ++i) EXPECT_EQ(body->parts[i]->velocity(), kicked[i]);

  Seconds(0.5f);
  EXPECT_NE(LocalOf(body->parts[0]), rest[0]) << "the parts flew";
  barrel->SetActive(true);  // the section respawns: the container is switched on again
  body->OnReset();
  EXPECT_FALSE(body->hasExploded());
  EXPECT_TRUE(look->activeSelf());
  EXPECT_FALSE(body->mPartsContainer->activeSelf());
  for (size_t i = 0; i < rest.size(); ++i) {
    // Measured inside the container, so the result does not depend on where the blast had put it.
    EXPECT_NEAR(Vec3::Distance(LocalOf(body->parts[i]), rest[i]), 0, 1e-4f);
    EXPECT_NEAR(Quat::Angle(body->parts[i]->transform()->localRotation(), Quat::Euler(0, float(i) * 20, 0)), 0, 0.01f);
  }
}

// Takes one debris object through a burst, back to its pool and out again, to show that a reused
// instance starts whole.
TEST_F(ObstacleTest, DebrisFromThePoolIsReassembledAndScaledByTheObstacle) {
  GameObject* debris = Template("Debris");
  auto* d = debris->AddComponent<Destructible>();
  d->force = 400;
  d->radius = 5;
  for (int i = 0; i < 4; ++i) {
    GameObject* piece = GameObject::Create("Piece");
    piece->transform()->SetParent(debris->transform(), false);
    // Lays out a two by two block, using integer division for the row: piece 3 has 3 % 2 = 1 and 3
    // / 2 = 1, so it sits at (0.5, 0.5).
    piece->transform()->SetLocalPosition({float(i % 2) * 0.5f, float(i / 2) * 0.5f, 0});
    piece->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    piece->AddComponent<Rigidbody>();
    piece->AddComponent<DestructiblePiece>();
  }

  GameObject* rock = GameObject::Create("Rock");
  rock->SetActive(false);
  rock->transform()->SetPositionAndRotation({0, 1, 10}, Quat::Euler(0, 30, 0));
  // The rock's own scale of 3 differs from destructibleScale of 2 on purpose, so that the debris
  // shows which of them it took.
  rock->transform()->SetLocalScale(Vector3(3));
  rock->AddComponent<Targetable>()->maxHealth = 1;
  auto* obstacle = rock->AddComponent<DestructibleObstacle>();
  obstacle->destructible = PoolTemplate(debris);
  obstacle->destructibleScale = 2;
  rock->SetActive(true);
  Frame();

  rock->GetComponent<Targetable>()->TakeDamage(5);
  PoolManager::PoolType* pool = manager->FindPool(PoolTemplate(debris));
  ASSERT_TRUE(pool);
  Destructible* burst = nullptr;
  // The pool lists idle and used instances together; the one that is switched on is the burst in
  // play.
  for (const auto& e : pool->all()) {
    if (e->gameObject()->activeSelf()) burst = e->GetComponent<Destructible>();
  }
  ASSERT_TRUE(burst);
  EXPECT_EQ(burst->transform()->localScale(), Vector3(2)) << "the obstacle's scale, not its own";
  EXPECT_EQ(burst->transform()->position(), Vector3(0, 1, 10));
  ASSERT_EQ(burst->piece.size(), 4u);
  Seconds(0.3f);
  // Piece 3 rests at (0.5, 0.5, 0), so this is how far it has flown. The check relies on the
  // pieces being listed in the order they were created.
  EXPECT_GT(Vec3::Magnitude(burst->piece[3]->transform()->localPosition() - Vector3(0.5f, 0.5f, 0)), 0.1f);

  // Given back and taken again: every piece is back in its place, unturned, before the next burst.
  Poolable::TryPool(burst->gameObject(), false);
  Destructible* again = Destructible::Spawn(PoolTemplate(debris), {5, 1, 5}, Quat::identity);
  ASSERT_EQ(again, burst) << "the same instance, reused";
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(again->piece[i]->transform()->localPosition(), Vector3(float(i % 2) * 0.5f, float(i / 2) * 0.5f, 0));
    EXPECT_NEAR(Quat::Angle(again->piece[i]->transform()->localRotation(), Quat::identity), 0, 1e-3f);
    // No frame has run since Spawn, so speed left over from the first burst would still show here.
    EXPECT_EQ(again->piece[i]->body->velocity(), Vec3::zero);
  }
}

// Sets up a vehicle on a straight route along z, built the way the explosive body expects it: a
// driving body, a look and a set of parts, each a separate child that can be switched on and off.
class VehicleTest : public CourseFixture {
 protected:
  void SetUp() override {
    CourseFixture::SetUp();
    GameObject* route = GameObject::Create("Route");
    path = route->AddComponent<PathCreator>();
    // Evenly spaced points on one line make the route straight and 30 long, so the distance
    // travelled equals the vehicle's z.
    path->SetControlPoints({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}}, false);
    GameObject* spawn = GameObject::Create("Spawn");

    vehicle = GameObject::Create("Vehicle");
    vehicle->SetActive(false);
    GameObject* driving = GameObject::Create("Body");
    driving->transform()->SetParent(vehicle->transform(), false);
    driving->AddComponent<BoxCollider>()->SetSize({1, 1, 2});
    // Kinematic, because the follower moves it along the path and physics must not push it off.
    driving->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* look = GameObject::Create("Look");
    look->transform()->SetParent(vehicle->transform(), false);
    GameObject* parts = GameObject::Create("Parts");
    parts->transform()->SetParent(vehicle->transform(), false);
    for (int i = 0; i < 2; ++i) {
      GameObject* part = GameObject::Create("Part");
      part->transform()->SetParent(parts->transform(), false);
      part->transform()->SetLocalPosition({0, 0, float(i)});
      part->AddComponent<BoxCollider>();
      auto* rb = part->AddComponent<Rigidbody>();
      // Without gravity the parts do not drop away while the vehicle waits to come back.
      rb->SetUseGravity(false);
    }
    follower = vehicle->AddComponent<PathFollower>();
    follower->pathCreator.Reset(path);
    follower->endOfPathInstruction = EndOfPathInstruction::Loop;
    follower->speed = 5;
    body = vehicle->AddComponent<SimpleExplosiveBody>();
    body->carController.Reset(driving);
    body->visuals.Reset(look);
    body->partsContainer.Reset(parts);
    body->spawnPoint.Reset(spawn->transform());
    // Switched on last, once the follower and the explosive body have what they refer to.
    vehicle->SetActive(true);
  }
  PathCreator* path = nullptr;
  GameObject* vehicle = nullptr;
  PathFollower* follower = nullptr;
  SimpleExplosiveBody* body = nullptr;
};

// Lets the vehicle drive into the bomb, then checks shortly before and after each of the two
// moments counted from the blast.
TEST_F(VehicleTest, TheBombTriggerHidesTheVehicleAt8AndBringsItBackAt13FromTheStart) {
  GameObject* bomb = GameObject::Create("Bomb");
  bomb->transform()->SetPosition({0, 0, 20});
  auto* box = bomb->AddComponent<BoxCollider>();
  box->SetSize({4, 4, 1});
  box->SetIsTrigger(true);
  bomb->AddComponent<SimpleBombTrigger>();
  Frame();
  ASSERT_EQ(body->carParts.size(), 2u);
  EXPECT_FALSE(body->partsContainer->activeSelf());

  // At 5 units a second the vehicle reaches the trigger after about 4 s.
  double explodedAt = -1;
  // The limit of 300 frames is 6 s, one full loop of the route at this speed, so a missed trigger
  // ends in a failure instead of an endless loop.
  for (int i = 0; i < 300 && explodedAt < 0; ++i) {
    Frame();
    if (body->hasExploded()) explodedAt = world.time().time;
  }
  // The trigger begins at z 19.5 and the nose is 1 ahead, so they meet at distance 18.5, which
  // takes 3.7 s at speed 5.
  ASSERT_GT(explodedAt, 3.5);
  const float stoppedAt = follower->distanceTravelled;
  EXPECT_NEAR(stoppedAt, 18.5f, 0.6f);  // its nose (1 ahead) meets the volume (0.5 before 20)
  EXPECT_FALSE(body->carController->activeSelf());
  EXPECT_TRUE(body->partsContainer->activeSelf());

  Seconds(7.9f);
  EXPECT_TRUE(vehicle->activeSelf()) << "still in pieces before 8 s";
  EXPECT_EQ(follower->distanceTravelled, stoppedAt) << "the path is not followed while exploded";
  Seconds(0.2f);
  EXPECT_FALSE(vehicle->activeSelf()) << "hidden 8 s after the blast";
  // The waits add up to 8.1 s before this one and 12.9 s after it, just short of the return at 13;
  // the next 0.2 s goes past it.
  Seconds(4.8f);
  EXPECT_FALSE(vehicle->activeSelf());
  Seconds(0.2f);
  ASSERT_TRUE(vehicle->activeSelf()) << "back 13 s after the blast";
  EXPECT_FALSE(body->hasExploded());
  EXPECT_TRUE(body->carController->activeSelf());
  EXPECT_FALSE(body->partsContainer->activeSelf());
  // The vehicle has been back for about 0.1 s, which is some 0.5 units of driving at most. Going
  // on from the old distance would give more than 18.
  EXPECT_LT(follower->distanceTravelled, 0.5f) << "the path starts over from distance 0";
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(body->carParts[i]->transform()->localPosition(), Vector3(0, 0, float(i)));
  Frame(20);
  // 20 frames are 0.4 s, or about 2 units, so passing 1 shows that the follower is driving again.
  EXPECT_GT(vehicle->transform()->position().z, 1);
}

// Stops the follower, changes the path under it and starts it again, to show that the vehicle goes
// on from where it stands and not from its old distance.
TEST_F(VehicleTest, AStoppedFollowerStaysAndAnEditSnapsToTheNearestPoint) {
  Frame(50);  // one second: 5 units along
  EXPECT_NEAR(vehicle->transform()->position().z, 5, 0.2f);
  follower->SetFollwer(false);
  Frame(50);
  EXPECT_NEAR(vehicle->transform()->position().z, 5, 0.2f);

  // The path is moved 3 to the side and made to start further back: the
  // travelled distance becomes that of the point beside the vehicle.
  path->SetControlPoints({{3, 0, -10}, {3, 0, 5}, {3, 0, 20}, {3, 0, 35}}, false);
  // The vehicle is at z 5 and the new path starts at z -10, so the point beside it lies 15 along.
  // No frame runs in between and the follower is stopped: the edit itself updates the distance.
  EXPECT_NEAR(follower->distanceTravelled, 15, 0.3f);
  follower->SetFollwer(true);
  Frame();
  EXPECT_NEAR(vehicle->transform()->position().x, 3, 1e-3f);
  // One frame adds 0.1 to the distance of 15, and 15.1 along a path from -10 is z 5.1. Keeping the
  // old distance of 5 would have put the vehicle near z -5.
  EXPECT_NEAR(vehicle->transform()->position().z, 5.1f, 0.3f);
}

}  // namespace
}  // namespace vexo
