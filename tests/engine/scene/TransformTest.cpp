/*
 * Checks how a Transform combines its local values with those of its parent, and what reparenting
 * keeps. The tests compare world and local values after moving a parent, after changing parents
 * with and without keeping the world placement, and after moving under an inactive object.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace vexo;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST(Transform, WorldPlacementFollowsTheParent) {
  World world;
  Transform* parent = GameObject::Create("parent")->transform();
  Transform* child = GameObject::Create("child")->transform();
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(Quat::Euler(0, 90, 0));
  parent->SetLocalScale(Vector3(2));
  child->SetParent(parent, false);
  child->SetLocalPosition({0, 0, 1});
  // Local z = 1 is scaled to 2, turned by 90 degrees about y onto +x, then moved by 10, which
  // gives 12.
  ExpectNear(child->position(), {12, 0, 0});
  ExpectNear(child->forward(), Vec3::right);
  ExpectNear(child->lossyScale(), Vector3(2));
  ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
  // Moving the parent must raise the child's version too, though the child's local values stay the
  // same.
  std::uint32_t before = child->version();
  parent->SetPosition({0, 5, 0});
  EXPECT_GT(child->version(), before);
  ExpectNear(child->position(), {2, 5, 0});
}

TEST(Transform, ReparentingKeepsOrDropsWorldPlacement) {
  World world;
  Transform* a = GameObject::Create("a")->transform();
  Transform* b = GameObject::Create("b")->transform();
  Transform* item = GameObject::Create("item")->transform();
  a->SetPosition({5, 0, 0});
  b->SetPositionAndRotation({0, 0, 5}, Quat::Euler(0, 180, 0));
  item->SetPosition({1, 1, 1});

  item->SetParent(a, true);
  ExpectNear(item->position(), {1, 1, 1});
  // a is neither turned nor scaled, so local x is 1 - 5 = -4.
  ExpectNear(item->localPosition(), {-4, 1, 1});

  item->SetParent(b, true);
  ExpectNear(item->position(), {1, 1, 1});
  // b faces backwards, so the local rotation has to make up for its 180 degrees.
  ExpectNear(item->forward(), Vec3::forward);

  item->SetParent(a, false);  // keeps local values: moves in the world
  // Under b the local position is {-1, 1, 4}; the same values under a give {4, 1, 4} in the world.
  ExpectNear(item->localPosition(), b->InverseTransformPoint({1, 1, 1}));
  ExpectNear(item->position(), a->TransformPoint(item->localPosition()));

  // Cycles are refused.
  a->SetParent(item, true);
  // item is already a child of a, so the call above would close a loop; it leaves both links as
  // they were.
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->Find("item"), item);
  EXPECT_EQ(a->childCount(), 1);
}

TEST(Transform, ReparentingUnderAnInactiveParentDeactivates) {
  World world;
  GameObject* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  GameObject* go = GameObject::Create("go");
  EXPECT_TRUE(go->activeInHierarchy());
  go->transform()->SetParent(hidden->transform());
  EXPECT_FALSE(go->activeInHierarchy());
  EXPECT_TRUE(go->activeSelf());
}
