// Static boxes and spheres are merged per region into one compound shape; the
// game must not be able to tell: every contact, cast and overlap names its own
// collider, materials and layers apply per collider, and removing, resizing or
// moving one acts at once.
#include "tests/engine/physics/PhysicsFixture.h"

namespace vexo::test {
namespace {

class StaticCellTest : public PhysicsTest {
 protected:
  // A floor of 2 x 1 x 2 tiles, `n` by `n`, its top at y = 0, starting at x0
  // (tiles on both sides of a cell border when x0 is just below a multiple of 128).
  std::vector<GameObject*> Floor(float x0, int n) {
    std::vector<GameObject*> tiles;
    for (int i = 0; i < n * n; ++i) {
      tiles.push_back(Box(Vector3(x0 + float(i % n) * 2 + 1, -0.5f, float(i / n) * 2 + 1), Vector3(2, 1, 2)));
      tiles.back()->SetName("tile" + std::to_string(i));
    }
    return tiles;
  }
  Rigidbody* Ball(const Vector3& pos) {
    GameObject* ball = Sphere(pos, 0.4f);
    ball->AddComponent<PhysicsRecorder>();
    return Body(ball);
  }
  static Vector3 Top(GameObject* tile) { return tile->transform()->position() + Vector3(0, 0.5f, 0); }
  static PhysicsRecorder& Log(Rigidbody* rb) { return *rb->GetComponent<PhysicsRecorder>(); }
};

TEST_F(StaticCellTest, ContactsCastsAndOverlapsNameTheirOwnCollider) {
  std::vector<GameObject*> tiles = Floor(120, 8);  // x 120..136: two cells
  auto bouncy = std::make_shared<PhysicMaterial>();
  bouncy->bounciness = 1;
  bouncy->bounceCombine = PhysicMaterialCombine::Maximum;
  ColliderOf(tiles[2])->SetSharedMaterial(bouncy);
  const std::vector<int> picks = {0, 2, 3, 4, 5, 63};  // 3 and 4 lie on either side of x = 128
  for (int i : picks) {
    GameObject* tile = tiles[size_t(i)];
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Top(tile) + Vector3(0.7f, 5, 0.6f), Vec3::down, hit, 10)) << tile->name();
    EXPECT_EQ(hit.collider, ColliderOf(tile)) << tile->name();
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    ASSERT_TRUE(Physics::SphereCast(Top(tile) + Vector3(0, 5, 0), 0.3f, Vec3::down, hit, 10)) << tile->name();
    EXPECT_EQ(hit.collider, ColliderOf(tile)) << tile->name();
  }
  std::vector<Rigidbody*> balls;
  for (int i : picks) balls.push_back(Ball(Top(tiles[size_t(i)]) + Vector3(0, 2, 0)));
  float bounceTop = 0, plainTop = 0;
  for (int s = 0; s < 60; ++s) {
    Step();
    if (s > 40) {  // after the first landing
      bounceTop = std::max(bounceTop, balls[1]->position().y);
      plainTop = std::max(plainTop, balls[0]->position().y);
    }
  }
  for (size_t k = 0; k < picks.size(); ++k) {
    const PhysicsRecorder& log = Log(balls[k]);
    EXPECT_EQ(log.lastEnter.collider, ColliderOf(tiles[size_t(picks[k])])) << "ball " << k;
    ASSERT_GT(log.lastEnter.contactCount(), 0);
    EXPECT_NEAR(log.lastEnter.GetContact(0).normal.y, 1, 1e-3f);
  }
  EXPECT_GT(bounceTop, 1.5f);  // the bouncy tile's material, not its neighbours'
  EXPECT_LT(plainTop, 0.5f);

  auto found = Physics::OverlapBox(Vector3(128, -0.5f, 1), Vector3(1.5f, 0.4f, 0.5f), Quat::identity);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], ColliderOf(tiles[3]));
  EXPECT_EQ(found[1], ColliderOf(tiles[4]));
}

TEST_F(StaticCellTest, LayersAndTheMatrixApplyPerCollider) {
  Layers::SetName(8, "Player");
  Layers::SetName(9, "Ground");
  Layers::SetName(10, "Ghost Floor");
  Layers::SetCollide(8, 10, false);
  std::vector<GameObject*> tiles = Floor(0, 4);
  for (GameObject* t : tiles) t->SetLayer(9);
  Rigidbody* onA = Ball(Top(tiles[0]) + Vector3(0, 0.4f, 0));
  Rigidbody* onB = Ball(Top(tiles[15]) + Vector3(0, 0.4f, 0));
  onA->gameObject()->SetLayer(8);
  onB->gameObject()->SetLayer(8);
  Step(20);
  ASSERT_NEAR(onB->position().y, 0.4f, 0.02f);

  // A tile taken to a layer the balls pass through drops its ball; its neighbours hold theirs.
  tiles[15]->SetLayer(10);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Top(tiles[15]) + Vector3(0.5f, 3, 0.5f), Vec3::down, hit, 10, LayerMask::GetMask({"Ground"})));
  Step(30);
  EXPECT_LT(onB->position().y, -1.0f);
  EXPECT_NEAR(onA->position().y, 0.4f, 0.02f);

  // So does a change of the matrix itself.
  Layers::SetCollide(8, 9, false);
  Step(30);
  EXPECT_LT(onA->position().y, -1.0f);
}

TEST_F(StaticCellTest, RemovedResizedAndMovedCollidersActAtOnce) {
  std::vector<GameObject*> tiles = Floor(0, 4);
  Rigidbody* ball = Ball(Top(tiles[5]) + Vector3(0, 0.4f, 0));
  Step(10);
  RaycastHit hit;
  const Vector3 above = Top(tiles[5]) + Vector3(0.6f, 5, 0);

  ColliderOf(tiles[5])->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(above, Vec3::down, hit, 5.4f));
  Step(30);
  EXPECT_LT(ball->position().y, -1.0f);

  ColliderOf(tiles[5])->SetEnabled(true);
  tiles[5]->GetComponent<BoxCollider>()->SetSize(Vector3(2, 3, 2));  // grows 1 above the floor
  ASSERT_TRUE(Physics::Raycast(above, Vec3::down, hit, 10));
  EXPECT_EQ(hit.collider, ColliderOf(tiles[5]));
  EXPECT_NEAR(hit.point.y, 1, 1e-4f);
  // What rests on a resized tile follows its new top, grown or shrunk back.
  Rigidbody* onGrown = Ball(Top(tiles[5]) + Vector3(0, 1.4f, 0));
  Step(30);
  EXPECT_NEAR(onGrown->position().y, 1.4f, 0.02f);
  tiles[5]->GetComponent<BoxCollider>()->SetSize(Vector3(2, 1, 2));
  Step(60);
  EXPECT_NEAR(onGrown->position().y, 0.4f, 0.02f);

  // A tile that moves after the first steps (a static lift) carries what rests on it.
  Rigidbody* rider = Ball(Top(tiles[10]) + Vector3(0, 0.4f, 0));
  Step(10);
  for (int s = 1; s <= 50; ++s) {
    tiles[10]->transform()->SetPosition(Vector3(5, -0.5f + float(s) * 0.04f, 5));
    Step();
  }
  Step(10);
  EXPECT_NEAR(rider->position().y, 2.4f, 0.05f);
  ASSERT_TRUE(Physics::Raycast(Vector3(5.8f, 10, 5.8f), Vec3::down, hit, 20));
  EXPECT_EQ(hit.collider, ColliderOf(tiles[10]));
  EXPECT_NEAR(hit.point.y, 2, 1e-4f);
  int drawn = 0;
  for (const ColliderShape& s : physics->GetColliderShapes()) {
    if (s.collider != ColliderOf(tiles[10])) continue;
    ExpectNear(s.position, Vector3(5, 1.5f, 5), 1e-4f, "debug shape of the lift");
    ++drawn;
  }
  EXPECT_EQ(drawn, 1);

  // Becoming part of a body takes a tile out of the floor.
  Body(tiles[0]);
  Step(30);
  EXPECT_LT(tiles[0]->transform()->position().y, -2.0f);
  EXPECT_EQ(physics->colliderCount(), 19u);  // the 16 tiles and three balls
}

TEST_F(StaticCellTest, ABodyTriggerSweptOverTheFloorEntersTheTilesItTouches) {
  std::vector<GameObject*> tiles = Floor(0, 4);
  GameObject* sweeper = Box(Vector3(-2, -0.5f, 1), Vector3(0.5f, 0.5f, 0.5f));
  ColliderOf(sweeper)->SetIsTrigger(true);
  auto* log = sweeper->AddComponent<PhysicsRecorder>();
  Rigidbody* rb = Body(sweeper, 1, false);
  rb->SetIsKinematic(true);
  for (int s = 0; s < 60; ++s) {
    rb->MovePosition(Vector3(-2 + float(s) * 0.2f, -0.5f, 1));
    Step();
  }
  // Along row 0 (tiles 0..3), never into row 1.
  EXPECT_EQ(log->Count("TriggerEnter:Untagged"), 4);
  EXPECT_EQ(log->Count("TriggerExit:Untagged"), 4);
}

}  // namespace
}  // namespace vexo::test
