// The course test scene: one of each element from its prefab, the listed
// pool templates warmed at load, and a minute of play without a fault.
#include "engine/assets/SceneManager.h"
#include "game/course/AttackAffector.h"
#include "game/course/ExplosiveBodies.h"
#include "game/course/HealthBar3D.h"
#include "game/course/PathFollower.h"
#include "game/course/PlatformMovement.h"
#include "game/course/PlatformRotate.h"
#include "game/course/Targetable.h"
#include "game/race/ResetObject.h"
#include "tests/game/course/CourseFixture.h"

namespace vexo {
namespace {

class CourseSceneTest : public CourseFixture {
 protected:
  void SetUp() override {
    CourseFixture::SetUp();
    Destroy(manager->gameObject());  // the scene brings its own
    Frame();
    SceneManager::LoadSceneNow(world, "CourseTest");
    Frame();
  }
  template <typename T>
  T* Find(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponentInChildren<T>() : nullptr;
  }
};

TEST_F(CourseSceneTest, EveryElementLoadsAndTheListedPoolsAreWarm) {
  ASSERT_TRUE(PoolManager::instanceExists);
  PoolManager* pools = PoolManager::instance;
  for (const char* path : {"prefabs/course/turret_shell", "prefabs/course/hit_spark", "prefabs/course/debris_cube"}) {
    SCOPED_TRACE(path);
    PoolManager::PoolType* pool = pools->FindPool(PoolTemplate(Prefab::Load(path)));
    ASSERT_TRUE(pool) << "made at load, before any spawner asked";
    EXPECT_GT(pool->available().size(), 0u);
  }
  EXPECT_TRUE(Find<AttackAffector>("Turret"));
  HealthBar3D* bar = Find<HealthBar3D>("Target");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->hpCube.size(), 3u);
  EXPECT_TRUE(Find<EnemyExplosiveBody>("ExplosiveBarrel"));
  EXPECT_TRUE(Find<SimpleExplosiveBody>("PathVehicle"));
  PlatformMovement* shuttle = Find<PlatformMovement>("MovingPlatform");
  ASSERT_TRUE(shuttle);
  const Vector3 start = shuttle->transform()->position();
  Seconds(1.5f);
  EXPECT_GT(Vec3::Distance(shuttle->transform()->position(), start), 1) << "the shuttle is under way";
  PathFollower* vehicle = Find<PathFollower>("PathVehicle");
  ASSERT_TRUE(vehicle);

  // The vehicle's loop runs through the bomb trigger: it blows up and comes back.
  SimpleExplosiveBody* vehicleBody = Find<SimpleExplosiveBody>("PathVehicle");
  int blasts = 0;
  bool wasExploded = false;
  for (int s = 0; s < 60 * 5; ++s) {
    Seconds(0.2f);
    if (vehicleBody->hasExploded() && !wasExploded) ++blasts;
    wasExploded = vehicleBody->hasExploded();
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_GE(blasts, 2);

  // Shot down in the scene: the bar empties and the debris comes from the warm pool.
  Targetable* target = Find<Targetable>("Target");
  Respawner* section = target->gameObject()->AddComponent<Respawner>();  // as the stage's section holds it
  Frame();
  target->TakeDamage(3);
  EXPECT_EQ(bar->currentIndex, -1);
  Seconds(3);
  EXPECT_TRUE(errors.empty()) << errors.front();

  // The car respawns in the target's section: the target, its bar and its phases come back whole.
  section->Respawn();
  Frame();
  EXPECT_TRUE(target->gameObject()->activeSelf());
  EXPECT_EQ(target->currentHealth, target->maxHealth);
  EXPECT_EQ(bar->currentIndex, 2) << "every cube of the bar is back";
}

}  // namespace
}  // namespace vexo
