/*
 * Checks how a Singleton type settles which component is its instance: the first to wake takes the
 * place, and a later copy destroys its own object. The place is freed when the instance is
 * destroyed or its world ends. Destruction is deferred, so the tests run a frame before they look.
 */
#include "game/core/Singleton.h"

#include <gtest/gtest.h>

#include "engine/scene/World.h"

namespace vexo {
namespace {

class Service : public Singleton<Service> {
 public:
  // The base call comes first because it decides whether this copy becomes the instance; reading
  // isInstance() before it would be too early.
  void Awake() override {
    Singleton<Service>::Awake();
    ranAsInstance = isInstance();
  }
  bool ranAsInstance = false;
};

class OtherService : public Singleton<OtherService> {};

TEST(SingletonTest, FirstCopyIsTheInstanceAndASecondDestroysItsObject) {
  World world;
  EXPECT_FALSE(Service::instanceExists);
  GameObject* first = GameObject::Create("first");
  Service* a = first->AddComponent<Service>();
  EXPECT_TRUE(Service::instanceExists());
  EXPECT_EQ(Service::instance.get(), a);
  EXPECT_TRUE(a->ranAsInstance);
  EXPECT_FALSE(OtherService::instanceExists) << "one instance per type";

  Ref<GameObject> second = GameObject::Create("second");
  Service* b = second->AddComponent<Service>();
  EXPECT_FALSE(b->ranAsInstance);
  world.RunFrame(1.0 / 60);
  EXPECT_FALSE(second) << "the copy destroys its own scene object";
  EXPECT_EQ(Service::instance(), a) << "the copy's destruction leaves the instance alone";

  // The base does not keep the object across scene changes.
  EXPECT_EQ(first->scene(), world.activeScene());
}

TEST(SingletonTest, DestroyingTheInstanceClearsItAndANewCopyTakesOver) {
  World world;
  GameObject* first = GameObject::Create("first");
  first->AddComponent<Service>();
  Destroy(first);
  world.RunFrame(1.0 / 60);
  EXPECT_FALSE(Service::instanceExists);
  EXPECT_EQ(Service::instance.get(), nullptr);

  Service* next = GameObject::Create("next")->AddComponent<Service>();
  EXPECT_TRUE(next->ranAsInstance);
  EXPECT_EQ(Service::instance.get(), next);
}

TEST(SingletonTest, InstanceOfADeadWorldIsEmpty) {
  {
    // The inner scope ends the world with the instance still alive, without a Destroy call or a
    // frame, so the world's own teardown has to clear it.
    World world;
    GameObject::Create("svc")->AddComponent<Service>();
    EXPECT_TRUE(Service::instanceExists);
  }
  EXPECT_FALSE(Service::instanceExists);
}

}  // namespace
}  // namespace vexo
