// The authored projectiles as a player meets them: the fireball cast from a
// real car and the turret shell, each trailing its effect, hitting a target,
// damaging it, going back to its pool and leaving its hit effect.
#include "engine/assets/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Layers.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarVisuals.h"
#include "game/car/NiboSkill.h"
#include "game/course/Targetable.h"
#include "game/projectile/IProjectile.h"
#include "tests/game/course/CourseFixture.h"
#include "tests/game/race/FakeRaceServices.h"

namespace vexo {
namespace {

class ProjectileEffectsTest : public CourseFixture {
 protected:
  // A shootable block with health across the road, `distance` ahead of the origin.
  Targetable* Target(float distance) {
    GameObject* block = GameObject::Create("TargetBlock");
    block->transform()->SetPosition({0, 1, distance});
    block->AddComponent<BoxCollider>()->SetSize({6, 4, 1});
    auto* target = block->AddComponent<Targetable>();
    target->maxHealth = 5;
    return target;
  }
  int Active(const std::string& name) {
    int n = 0;
    for (const auto& go : world.objects()) n += go->IsAlive() && go->name() == name && go->activeInHierarchy() ? 1 : 0;
    return n;
  }
  test::FakeRaceServices services;  // the skill's cast sound
};

TEST_F(ProjectileEffectsTest, EachProjectileTrailsHitsDamagesAndBursts) {
  struct Case {
    const char* prefab;
    const char* projectile;
    const char* trail;
    const char* burst;
    int damage;
  };
  const Case cases[] = {{"prefabs/effects/fireball", "Fireball(Clone)", "FireballTrail(Clone)", "FireballBurst(Clone)", 2},
                        {"prefabs/course/turret_shell", "TurretShell(Clone)", "ShellTrail(Clone)", "ShellSplash(Clone)", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    Targetable* target = Target(12);
    Frame();
    GameObject* shot = Poolable::TryGetPoolable(PoolTemplate(Prefab::Load(c.prefab)));
    ASSERT_TRUE(shot);
    auto* projectile = shot->GetComponent<projectile::IProjectile>();
    ASSERT_TRUE(projectile);
    projectile->FireInDirection({0, 1, 0}, {0, 0, 1});
    Frame(3);
    EXPECT_EQ(Active(c.trail), 1) << "the trail follows the shot";
    Seconds(1.0f);
    EXPECT_FALSE(shot->activeInHierarchy()) << "back in its pool after the hit";
    EXPECT_EQ(target->currentHealth, 5 - c.damage);
    EXPECT_GE(Active(c.burst), 1) << "the hit effect plays where it hit";
    Destroy(target->gameObject());
    Seconds(2.0f);
    EXPECT_EQ(Active(c.burst), 0) << "the hit effect returns by itself";
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(ProjectileEffectsTest, TheFireballSkillShootsFromTheCarWithoutTouchingIt) {
  // A fireball comes from its pool (below the course) or, in a stage without
  // pools, is cloned at the origin; either way the car stands between that
  // place and its muzzle, and the fireball must start at the muzzle at once.
  for (const bool pooled : {true, false}) {
    SCOPED_TRACE(pooled ? "from the pool" : "cloned at the origin");
    if (!pooled) {
      Destroy(manager->gameObject());
      Frame();
    }
    GameObject* car = Instantiate(*Prefab::Load("prefabs/cars/nibo_004"));
    car->transform()->SetPosition({0, 0, 10});
    auto* visuals = car->GetComponent<NiboCarVisuals>();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->SetLayer(LayerMask::NameToLayer("Ground"));
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 120});
    Targetable* target = Target(35);
    Seconds(0.5f);  // settled on the ground

    auto skill = AssetDatabase::Load<NiboSkill>("data/skills/fireball");
    skill->SetOwner(visuals);
    skill->OnCast();
    Seconds(1.0f);
    EXPECT_TRUE(visuals->carController->gameObject()->activeInHierarchy()) << "the car is not hit by its own fireball";
    EXPECT_EQ(target->currentHealth, 3);
    EXPECT_GE(Active("FireballBurst(Clone)"), 1);
    for (GameObject* go : {car, ground, target->gameObject()}) Destroy(go);
    Seconds(2.0f);
  }
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace vexo
