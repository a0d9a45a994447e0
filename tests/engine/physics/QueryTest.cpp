// Sphere casts, ray casts and overlap tests against static ground.
#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

namespace vexo::test {
namespace {

// Ground whose top face passes through the origin, tilted by `degrees` about z.
GameObject* SlopeThroughOrigin(PhysicsTest& t, float degrees, Quaternion& rotation) {
  rotation = Quat::Euler(0, 0, degrees);
  Vector3 up = rotation * Vec3::up;
  // The box is 1 thick, so moving its centre half a unit down its own up axis keeps the top face
  // on the origin at whatever tilt.
  return t.Box(-up * 0.5f, Vector3(40, 1, 40), rotation);
}

// TEST_F takes the suite name from the fixture class, so an empty subclass is enough to group
// these tests. Google Test builds a new fixture for each test, and with it a new world.
class SphereCastTest : public PhysicsTest {};

TEST_F(SphereCastTest, StraightDownOntoFlatAndSlopedGround) {
  struct Case {
    float degrees;
  };
  const float r = 0.5f;
  const Vector3 origin(0, 3, 0);
  for (Case c : {Case{0}, Case{30}, Case{60}}) {
    SCOPED_TRACE(c.degrees);
    Quaternion rot;
    GameObject* ground = SlopeThroughOrigin(*this, c.degrees, rot);
    // The plane passes through the origin, so a centre straight above it at height y is y * n.y
    // away from it, and contact comes at y = r / n.y. At 60 degrees n.y is 0.5: the centre stops
    // at y = 1 after travelling 2. On flat ground it stops at 0.5 after 2.5.
    Vector3 n = rot * Vec3::up;
    // The centre stops where its distance to the plane is r.
    float travel = origin.y - r / n.y;
    Vector3 centre = origin - Vec3::up * travel;

    RaycastHit hit;
    // No step has run yet: a query has to find a collider that was only just added.
    ASSERT_TRUE(Physics::SphereCast(origin, r, Vec3::down, hit, 10));
    EXPECT_EQ(hit.collider, ColliderOf(ground));
    EXPECT_NEAR(hit.distance, travel, 2e-3f);
    ExpectNear(hit.normal, n, 2e-3f, "normal");
    // The contact lies one radius from the stopped centre, against the surface normal, so on a
    // slope it is not straight below the centre.
    ExpectNear(hit.point, centre - n * r, 5e-3f, "point");
    // Removes this slope so that the next case casts against its own ground alone.
    DestroyImmediate(ground);
  }
}

TEST_F(SphereCastTest, SteppedGroundHitsTheStepTopOrItsEdge) {
  // Lower floor top at y = 0 for x < 0, upper step top at y = 1 for x > 0.
  Box(Vector3(-10, -0.5f, 0), Vector3(20, 1, 20));
  // Spans x from 0 to 20 and y from 0 to 1, so its upper edge runs along x = 0, y = 1.
  GameObject* step = Box(Vector3(10, 0.5f, 0), Vector3(20, 1, 20));
  const float r = 0.5f;
  struct Case {
    float x;
    float distance;
    Vector3 normal;
    Vector3 point;
  };
  // Height of the centre above the edge when the sphere touches it from 0.2 to the side: sqrt(0.25
  // - 0.04) is about 0.458. The cast then travels 3 - 1 - 0.458 = 1.542, and the normal points
  // from the edge to the centre, about (-0.4, 0.917, 0).
  const float rise = std::sqrt(r * r - 0.2f * 0.2f);
  const Case cases[] = {
      {0.2f, 3 - 1 - r, Vec3::up, Vector3(0.2f, 1, 0)},                        // on top of the step
      {-0.2f, 3 - 1 - rise, Vector3(-0.2f, rise, 0) / r, Vector3(0, 1, 0)},  // catches the step's edge
      {-2.0f, 3 - r, Vec3::up, Vector3(-2, 0, 0)},                            // clear of it, on the floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(Vector3(c.x, 3, 0), r, Vec3::down, hit, 10));
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
    ExpectNear(hit.normal, c.normal, 0.05f, "normal");
    ExpectNear(hit.point, c.point, 0.05f, "point");
    // Both casts near x = 0 must report the step, even the one whose centre is over the lower
    // floor. The cast at x = -2 lands on the floor box, which has no pointer kept to compare with.
    if (c.x > -1) {
      EXPECT_EQ(hit.collider, ColliderOf(step));
    }
  }
}

TEST_F(SphereCastTest, IgnoresCollidersItStartsInsideAndStopsAtMaxDistance) {
  GameObject* ground = Box(Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  GameObject* car = Sphere(Vector3(0, 1, 0), 1, "Player");
  // Without gravity the car stays where it is placed, resting on the ground with its centre at y =
  // 1.
  Body(car, 1, false);
  // The car's own ground probe: 0.95 r from the centre, 0.15 r down.
  RaycastHit hit;
  // The probe starts wholly inside the car's sphere, since 0.04 + 0.95 is less than 1, and the car
  // must not count as a hit. Its lowest point is at y = 1.04 - 0.95 = 0.09, which is the distance
  // left to the ground.
  ASSERT_TRUE(Physics::SphereCast(Vector3(0, 1.04f, 0), 0.95f, Vec3::down, hit, 0.15f));
  EXPECT_EQ(hit.collider, ColliderOf(ground));
  EXPECT_NEAR(hit.distance, 0.09f, 2e-3f);
  // From here the lowest point is at 0.25, more than the 0.15 allowed, so the ground is out of
  // reach. The probe still overlaps the car at its start, and that must not turn into a hit
  // either.
  EXPECT_FALSE(Physics::SphereCast(Vector3(0, 1.2f, 0), 0.95f, Vec3::down, hit, 0.15f));
}

class TriggerRuleTest : public PhysicsTest {};

TEST_F(TriggerRuleTest, CastsSeeTriggersByTheRule) {
  GameObject* ground = Box(Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  // Fills y from 1.5 to 2.5 above the ground, so a downward cast that counts triggers meets it
  // first.
  GameObject* volume = Box(Vector3(0, 2, 0), Vector3(4, 1, 4));
  ColliderOf(volume)->SetIsTrigger(true);
  struct Case {
    QueryTriggerInteraction rule;
    bool globalHits;
    bool hitsTrigger;
  };
  // The first two rows set the global flag against the explicit rule to prove that the explicit
  // rule wins. The last two leave the choice to the flag and try both values.
  const Case cases[] = {
      {QueryTriggerInteraction::Ignore, true, false},     {QueryTriggerInteraction::Collide, false, true},
      {QueryTriggerInteraction::UseGlobal, true, true},   {QueryTriggerInteraction::UseGlobal, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.rule) * 10 + int(c.globalHits));
    Physics::SetQueriesHitTriggers(c.globalHits);
    Collider* expected = c.hitsTrigger ? ColliderOf(volume) : ColliderOf(ground);
    RaycastHit ray, sweep;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, ray, 10, Physics::AllLayers, c.rule));
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 5, 0), 0.25f, Vec3::down, sweep, 10, Physics::AllLayers, c.rule));
    EXPECT_EQ(ray.collider, expected);
    EXPECT_EQ(sweep.collider, expected);
    // The sphere reaches from y = 0.5 to 2.5: it overlaps the volume but stays clear of the
    // ground, so the count depends on the trigger rule alone.
    auto found = Physics::OverlapSphere(Vector3(0, 1.5f, 0), 1.0f, Physics::AllLayers, c.rule);
    EXPECT_EQ(std::count(found.begin(), found.end(), ColliderOf(volume)), c.hitsTrigger ? 1 : 0);
  }
}

TEST_F(TriggerRuleTest, LayerMasksExcludeLayers) {
  Layers::SetName(9, "Ground");
  Layers::SetName(10, "Obstacle");
  GameObject* ground = Box(Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  ground->SetLayer(9);
  GameObject* crate = Box(Vector3(0, 2, 0), Vector3(1, 1, 1));
  crate->SetLayer(10);
  RaycastHit hit;
  // The crate stands in the way, with its top at y = 2.5, and is passed over because its layer is
  // not on the mask.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, hit, 10, LayerMask::GetMask({"Ground"})));
  EXPECT_EQ(hit.collider, ColliderOf(ground));
  ASSERT_TRUE(Physics::SphereCast(Vector3(0, 5, 0), 0.3f, Vec3::down, hit, 10, LayerMask::GetMask({"Obstacle"})));
  EXPECT_EQ(hit.collider, ColliderOf(crate));
  // An empty mask matches no layer, so even the ground is missed.
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, hit, 10, LayerMask(0)));
  // Default queries skip "Ignore Raycast".
  crate->SetLayer(2);
  // The crate is still between the ray and the ground; only its new layer lets the default mask
  // pass it.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, hit));
  EXPECT_EQ(hit.collider, ColliderOf(ground));
  // The box also reaches the crate, whose underside is at y = 1.5, so a single result shows that
  // overlap tests obey the mask too.
  auto found = Physics::OverlapBox(Vector3(0, 1, 0), Vector3(2, 2, 2), Quat::identity, LayerMask::GetMask({"Ground"}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], ColliderOf(ground));
}

class RaycastTest : public PhysicsTest {};

TEST_F(RaycastTest, ClosestHitWithPointNormalAndDistance) {
  GameObject* box = Box(Vector3(5, 0, 0), Vector3(2, 2, 2));
  GameObject* ball = Sphere(Vector3(10, 0, 0), 1);
  GameObject* tilted = Box(Vector3(0, -5, 0), Vector3(4, 1, 4), Quat::Euler(0, 0, 30));
  struct Case {
    Vector3 origin, direction;
    float maxDistance;
    // Null means the ray must miss; the point, normal and distance of that row are then not read.
    GameObject* expected;
    Vector3 point, normal;
    float distance;
  };
  Vector3 tiltUp = Quat::Euler(0, 0, 30) * Vec3::up;
  // The box's near face is at x = 5 - 1 = 4 and the ball's far side at x = 10 + 1 = 11, which is 9
  // from x = 20. The ray at x = 7.5 falls between the box, ending at 6, and the ball, starting at
  // 9. The last ray stops 0.1 before the box.
  const Case cases[] = {
      {Vector3(0, 0, 0), Vec3::right, 100, box, Vector3(4, 0, 0), Vec3::left, 4},
      {Vector3(20, 0, 0), Vec3::left, 100, ball, Vector3(11, 0, 0), Vec3::right, 9},
      {Vector3(7.5f, 5, 0), Vector3(0, -2, 0), 100, nullptr, {}, {}, 0},  // between them
      {Vector3(0, 0, 0), Vec3::right, 3.9f, nullptr, {}, {}, 0},         // short of the box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin.x + c.origin.y);
    RaycastHit hit;
    bool any = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance);
    ASSERT_EQ(any, c.expected != nullptr);
    if (!any) continue;
    EXPECT_EQ(hit.collider, ColliderOf(c.expected));
    EXPECT_EQ(hit.gameObject(), c.expected);
    ExpectNear(hit.point, c.point, 1e-3f, "point");
    ExpectNear(hit.normal, c.normal, 1e-3f, "normal");
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vec3::down, hit, 20));
  EXPECT_EQ(hit.collider, ColliderOf(tilted));
  ExpectNear(hit.normal, tiltUp, 1e-3f, "tilted normal");
  // On the tilted top face: its plane through the box top centre.
  Vector3 topCentre = Vector3(0, -5, 0) + tiltUp * 0.5f;
  // An offset within the face has no part along the normal, so a zero dot product puts the hit on
  // the plane without working out its exact position.
  EXPECT_NEAR(Vec3::Dot(hit.point - topCentre, tiltUp), 0, 1e-3f);
}

// Boxes and spheres get exact ray and sphere-sweep hits of their own, in a
// region's merged shape too: a nearer shape on a layer outside the mask does not hide the one
// behind it, a body none of whose colliders is on the mask (the car's own
// sphere under its ground rays) is passed over, and a ray that starts inside
// a shape is left to Bullet's own test.
TEST_F(RaycastTest, MaskedShapesAndBodiesLetTheRayThroughInsideAndOutsideMergedRegions) {
  Layers::SetName(8, "Player");
  Layers::SetName(9, "Ground");
  Layers::SetName(10, "Obstacle");
  GameObject* ground = Box(Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  GameObject* roof = Box(Vector3(0, 3, 0), Vector3(4, 1, 4));
  GameObject* ball = Sphere(Vector3(6, 2, 0), 1);
  ground->SetLayer(9);
  roof->SetLayer(10);
  ball->SetLayer(10);
  // Its lowest point touches the ground at y = 0, and with gravity off it is still there after the
  // step.
  GameObject* car = Sphere(Vector3(-6, 2, 0), 2);
  car->SetLayer(8);
  Body(car, 1, false);
  const LayerMask groundOnly = LayerMask::GetMask({"Ground"});
  // Step(0) runs no frame, so the same expectations are checked against both states of the world.
  for (int steps : {0, 1}) {  // own objects before the first step, merged after it
    SCOPED_TRACE(steps ? "merged" : "own objects");
    Step(steps);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vec3::down, hit, 20));
    EXPECT_EQ(hit.collider, ColliderOf(roof));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vec3::down, hit, 20, groundOnly));
    EXPECT_EQ(hit.collider, ColliderOf(ground));
    EXPECT_NEAR(hit.distance, 10, 1e-4f);
    ASSERT_TRUE(Physics::Raycast(Vector3(6, 10, 0), Vec3::down, hit, 20));
    EXPECT_EQ(hit.collider, ColliderOf(ball));
    EXPECT_NEAR(hit.distance, 7, 1e-4f);
    ExpectNear(hit.normal, Vec3::up, 1e-4f, "ball normal");
    // Half a unit off the ball's axis the surface is sqrt(1 - 0.25), about 0.866, above its
    // centre, so an exact sphere hit is at y = 2.866.
    ASSERT_TRUE(Physics::Raycast(Vector3(6.5f, 10, 0), Vec3::down, hit, 20));
    EXPECT_NEAR(hit.point.y, 2 + std::sqrt(0.75f), 1e-4f);
    // The ray starts at the centre of the car's sphere, 2 above the ground.
    ASSERT_TRUE(Physics::Raycast(Vector3(-6, 2, 0), Vec3::down, hit, 4, groundOnly));
    EXPECT_EQ(hit.collider, ColliderOf(ground)) << "the body's own sphere is not on the mask";
    EXPECT_NEAR(hit.distance, 2, 1e-4f);
    // Sweeps: onto the ball from above, and past the roof to the ground.
    ASSERT_TRUE(Physics::SphereCast(Vector3(6, 10, 0), 0.5f, Vec3::down, hit, 20));
    // The swept centre stops 0.5 above the ball's top at y = 3, which gives 10 - 3.5 = 6.5.
    EXPECT_EQ(hit.collider, ColliderOf(ball));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    ExpectNear(hit.point, Vector3(6, 3, 0), 1e-4f, "sweep point on the ball");
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 10, 0), 0.5f, Vec3::down, hit, 20, groundOnly));
    EXPECT_EQ(hit.collider, ColliderOf(ground));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    ExpectNear(hit.normal, Vec3::up, 1e-4f, "sweep normal on the ground");
    // From inside the roof, down to the ground below it.
    RaycastHit inside;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 3, 0), Vec3::down, inside, 20, groundOnly));
    EXPECT_EQ(inside.collider, ColliderOf(ground));
    EXPECT_NEAR(inside.distance, 3, 1e-3f);
  }
}

TEST_F(RaycastTest, MovedStaticCollidersFollowTheirTransformAndDisabledOnesVanish) {
  GameObject* platform = Box(Vector3(0, 0, 0), Vector3(2, 1, 2));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, hit, 10));
  platform->transform()->SetPosition(Vector3(0, 2, 0));
  // The new place is asked for only after a step. The enable and active changes further down must
  // show in queries at once, with no step between.
  Step();
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, hit, 10));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  ColliderOf(platform)->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, hit, 10));
  ColliderOf(platform)->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, hit, 10));
  platform->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, hit, 10));

  // A collider on a child follows when only the parent moves.
  GameObject* rig = GameObject::Create("rig");
  GameObject* deck = Box(Vector3(10, 0, 0), Vector3(2, 1, 2));
  // The rig is still at the origin here, so the deck's world position is (10, 0, 0), and raising
  // the rig by 1 puts the deck's top at 1 + 0.5.
  deck->transform()->SetParent(rig->transform());
  rig->transform()->SetPosition(Vector3(0, 1, 0));
  Step();
  ASSERT_TRUE(Physics::Raycast(Vector3(10, 5, 0), Vec3::down, hit, 10));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
  rig->transform()->SetPosition(Vector3(0, 2, 0));
  rig->transform()->SetPosition(Vector3(0, 3, 0));  // twice before a step
  Step();
  ASSERT_TRUE(Physics::Raycast(Vector3(10, 5, 0), Vec3::down, hit, 10));
  // The last of the two moves counts: 3 + 0.5.
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
}

TEST_F(RaycastTest, ColliderShapesListWorldPlacementsForDebugDrawing) {
  GameObject* box = Box(Vector3(1, 2, 3), Vector3(2, 4, 6), Quat::Euler(0, 90, 0));
  box->transform()->SetLocalScale(Vector3(2, 1, 1));
  Step();
  // Created after the step, yet it must be listed as well, behind the box.
  GameObject* ball = Sphere(Vector3(0, 5, 0), 0.5f);
  Body(ball);
  auto shapes = physics->GetColliderShapes();
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].kind, ColliderShape::Kind::Box);
  // The size is given along the box's own axes, so the local scale doubles x from 2 to 4 and the
  // 90 degree turn swaps nothing.
  ExpectNear(shapes[0].size, Vector3(4, 4, 6), 1e-4f, "scaled box size");
  ExpectNear(shapes[0].position, Vector3(1, 2, 3), 1e-4f, "box position");
  EXPECT_TRUE(shapes[0].isStatic);
  EXPECT_EQ(shapes[1].kind, ColliderShape::Kind::Sphere);
  EXPECT_FALSE(shapes[1].isStatic);
  // For a sphere, size.x holds the radius, not the diameter.
  EXPECT_NEAR(shapes[1].size.x, 0.5f, 1e-5f);
}

TEST_F(RaycastTest, MeshColliderGroundIsHitOnItsTriangles) {
  auto mesh = std::make_shared<CollisionMesh>();
  // A 10 x 10 quad at y = 0 and a ramp triangle rising along +x.
  mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // Two triangles that share the diagonal from vertex 0 to vertex 2. The casts below go down at x
  // = z = 1, right on that seam, and must not slip through.
  mesh->triangles = {0, 2, 1, 0, 3, 2};
  GameObject* ground = GameObject::Create("mesh ground");
  ground->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(1, 5, 1), Vec3::down, hit, 10));
  EXPECT_NEAR(hit.distance, 5, 1e-4f);
  // Only a vertical normal is required; either sign passes.
  EXPECT_NEAR(std::fabs(hit.normal.y), 1, 1e-4f);
  ASSERT_TRUE(Physics::SphereCast(Vector3(1, 5, 1), 0.5f, Vec3::down, hit, 10));
  EXPECT_NEAR(hit.distance, 4.5f, 5e-3f);
  // One vertex but indices up to 2: a mesh whose triangles point past its vertices must be
  // refused.
  EXPECT_THROW(ground->GetComponent<MeshCollider>()->SetSharedMesh(std::make_shared<CollisionMesh>(
                   CollisionMesh{{{0, 0, 0}}, {0, 1, 2}})),
               std::invalid_argument);
}

}  // namespace
}  // namespace vexo::test
