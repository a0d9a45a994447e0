/*
 * Covers the two sources of new objects at run time: building from a Prefab and cloning a live
 * object or component. The tests make copies in the fixture's world and read back placement,
 * references, flags and Awake order. The central rule is that a reference to something inside the
 * copied tree must lead to the copy, while one that leads outside must keep its target. awakeOrder
 * keeps growing, so it is cleared just before a step whose Awake calls are compared.
 */
#include <gtest/gtest.h>

#include "tests/engine/assets/AssetsTestKit.h"

using namespace vexo;
using namespace vexo::assets_test;

namespace {

using InstantiateTest = AssetsTest;

// Compares by distance, because world positions pass through float rotations and scales and need
// not be exact.
bool NearlyEqual(const Vector3& a, const Vector3& b) { return glm::length(a - b) < 1e-4f; }

GameObject* Child(GameObject* go, const std::string& path) {
  Transform* t = go->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

TEST_F(InstantiateTest, PrefabInstancesAreWiredInsideThemselvesAndIndependent) {
  auto prefab = Prefab::Load("prefabs/booster");
  const size_t before = world.objectCount();
  GameObject* a = Instantiate(*prefab, Vector3(5, 0, 0), Quat::Euler(0, 90, 0));
  GameObject* b = Instantiate(*prefab);
  // The prefab holds three objects, the root with Pad and Glow, so two instances add 2 * 3 = 6.
  EXPECT_EQ(world.objectCount(), before + 6);

  EXPECT_EQ(a->name(), "Booster(Clone)");
  EXPECT_TRUE(NearlyEqual(a->transform()->position(), {5, 0, 0}));
  // A yaw of 90 degrees turns forward from +z to +x, which is why Pad's offset also shows up along
  // x below.
  EXPECT_TRUE(NearlyEqual(a->transform()->forward(), {1, 0, 0}));
  EXPECT_TRUE(NearlyEqual(b->transform()->position(), {0, 1, 0}));  // the prefab's own placement
  EXPECT_TRUE(NearlyEqual(Child(a, "Pad")->transform()->position(), {5 + 2, 0, 0}));  // scale 2, turned right

  auto* padA = Child(a, "Pad")->GetComponent<Link>();
  auto* padB = Child(b, "Pad")->GetComponent<Link>();
  // Both instances come from the same ids in one file, so each Pad must find the Spinner of its
  // own root and not that of the other instance.
  EXPECT_EQ(padA->partner.get(), a->GetComponent<Spinner>());
  EXPECT_EQ(padB->partner.get(), b->GetComponent<Spinner>());
  EXPECT_EQ(padA->other.get(), a);
  EXPECT_TRUE(padA->wiredAtAwake);
  EXPECT_FALSE(Child(a, "Glow")->activeSelf());

  // Under a parent, the prefab's root placement is local to it.
  GameObject* holder = GameObject::Create("Holder");
  holder->transform()->SetPosition({10, 0, 0});
  GameObject* c = Instantiate(*prefab, holder->transform());
  EXPECT_EQ(c->transform()->parent(), holder->transform());
  // The holder at (10, 0, 0) plus the prefab's own (0, 1, 0) gives (10, 1, 0).
  EXPECT_TRUE(NearlyEqual(c->transform()->position(), {10, 1, 0}));

  // An instance built under an inactive parent wakes with it, not before.
  holder->SetActive(false);
  // Drops the entries of the instances built above, so that an empty list proves the new one has
  // not woken.
  awakeOrder.clear();
  GameObject* d = Instantiate(*prefab, holder->transform());
  EXPECT_TRUE(awakeOrder.empty());
  holder->SetActive(true);
  // The root wakes before its child.
  EXPECT_EQ(awakeOrder, (std::vector<std::string>{"Booster(Clone).Spinner", "Pad.Link"}));
  EXPECT_TRUE(d->activeInHierarchy());
}

TEST_F(InstantiateTest, CloneRemapsInsideReferencesAndKeepsOutsideOnes) {
  SceneManager::LoadSceneNow(world, "Level");
  GameObject* boosterA = Named("Booster A");
  GameObject* start = Named("Start");
  GameObject* manager = Named("Manager");
  auto* spinner = boosterA->GetComponent<Spinner>();
  spinner->speed = 7;  // live values of authored fields are what gets copied
  spinner->SetEnabled(false);
  // Changed on the live child only, so finding layer 3 on the clone's Pad shows that children are
  // copied from their current state too.
  Child(boosterA, "Pad")->SetLayer(3);

  awakeOrder.clear();
  GameObject* clone = Instantiate(boosterA);
  EXPECT_EQ(clone->name(), "Booster A(Clone)");
  EXPECT_EQ(clone->scene(), world.activeScene());
  auto* cloneSpinner = clone->GetComponent<Spinner>();
  ASSERT_NE(cloneSpinner, spinner);
  EXPECT_EQ(cloneSpinner->speed, 7.0f);
  EXPECT_FALSE(cloneSpinner->enabled());
  EXPECT_EQ(clone->tag(), "Booster");
  EXPECT_EQ(clone->layer(), boosterA->layer());
  EXPECT_TRUE(NearlyEqual(clone->transform()->localPosition(), {0, 0, 40}));  // a root now, same local values
  EXPECT_TRUE(NearlyEqual(clone->transform()->localScale(), {2, 2, 2}));
  EXPECT_EQ(Child(clone, "Pad")->layer(), 3);
  EXPECT_FALSE(Child(clone, "Glow")->activeSelf());

  auto* cloneLink = Child(clone, "Pad")->GetComponent<Link>();
  EXPECT_EQ(cloneLink->partner.get(), cloneSpinner);  // inside: remapped
  EXPECT_EQ(cloneLink->other.get(), clone);
  EXPECT_TRUE(cloneLink->wiredAtAwake);
  EXPECT_EQ(awakeOrder, (std::vector<std::string>{"Booster A(Clone).Spinner", "Pad.Link"}));

  // Outside references stay on the same outside objects.
  GameObject* managerClone = Instantiate(manager);
  auto* link = managerClone->GetComponent<Link>();
  EXPECT_EQ(link->other.get(), start);
  EXPECT_EQ(link->partner.get(), start->GetComponent<Spinner>());
  EXPECT_EQ(link->booster.get(), spinner);
  // Compares the shared pointers themselves: the clone shares the data asset and does not get a
  // copy of it.
  EXPECT_EQ(link->config, manager->GetComponent<Link>()->config);
  EXPECT_FALSE(link->enabled());

  // A clone of a clone still points into itself.
  GameObject* second = Instantiate(clone, Vector3(0, 5, 0), Quat::identity);
  // The source here is itself a clone, so the references must move on from the first clone to the
  // second.
  EXPECT_EQ(Child(second, "Pad")->GetComponent<Link>()->partner.get(), second->GetComponent<Spinner>());
  EXPECT_TRUE(NearlyEqual(second->transform()->position(), {0, 5, 0}));
}

TEST_F(InstantiateTest, CloningAComponentReturnsItsCounterpart) {
  SceneManager::LoadSceneNow(world, "Level");
  GameObject* boosterA = Named("Booster A");
  auto* spinner = boosterA->GetComponent<Spinner>();
  // The whole object is cloned, and the result is the Spinner on the new object that corresponds
  // to the one passed in.
  Spinner* copy = Instantiate(spinner);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, spinner);
  EXPECT_EQ(copy->gameObject()->name(), "Booster A(Clone)");
  EXPECT_EQ(copy, copy->gameObject()->GetComponent<Spinner>());

  // The component's own object is cloned (with its children); its parent is outside.
  auto* padLink = Child(boosterA, "Pad")->GetComponent<Link>();
  GameObject* parent = GameObject::Create("Parent");
  Link* padCopy = Instantiate(padLink, parent->transform());
  EXPECT_EQ(padCopy->gameObject()->transform()->parent(), parent->transform());
  // Only Pad's tree is copied here, so Booster A and its Spinner count as outside and both
  // references keep them. When Booster A itself is cloned, the same two fields are remapped.
  EXPECT_EQ(padCopy->partner.get(), spinner);
  EXPECT_EQ(padCopy->other.get(), boosterA);
}

TEST_F(InstantiateTest, PrefabSettingsCanBeReadWithoutBuilding) {
  auto prefab = Prefab::Load("prefabs/booster");
  const size_t before = world.objectCount();
  // Yields a Spinner filled with the prefab's values without adding an object to the world or
  // calling Awake, as the last two checks confirm.
  auto spinner = prefab->ReadRootComponent<Spinner>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->speed, 10.0f);
  EXPECT_EQ(prefab->ReadRootComponent<Link>(), nullptr);  // only on a child
  EXPECT_EQ(world.objectCount(), before);
  EXPECT_TRUE(awakeOrder.empty());
}

TEST_F(InstantiateTest, ClonesTickLikeTheOriginal) {
  auto prefab = Prefab::Load("prefabs/booster");
  GameObject* a = Instantiate(*prefab);
  // The first object gets one update before it is cloned. After the second frame it stands at 1 +
  // 1 = 2 and the clone at 0 + 1 = 1; a copied counter would have given 2 for both.
  world.RunFrame(1.0 / 60);
  GameObject* b = Instantiate(a);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(a->GetComponent<Spinner>()->updates, 2);
  EXPECT_EQ(b->GetComponent<Spinner>()->updates, 1);  // runtime state is not copied
}

}  // namespace
