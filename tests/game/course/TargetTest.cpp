// Targets, damagers, health bars and phases.
#include <memory>

#include "tests/game/course/CourseFixture.h"
#include "game/course/Damager.h"
#include "game/course/Destructible.h"
#include "game/course/HealthBar3D.h"
#include "game/course/PhaseSwitch.h"
#include "game/course/SwitchTarget.h"
#include "game/course/Targetable.h"
#include "game/projectile/LinearProjectile.h"
#include "game/projectile/ProjectileHit.h"

namespace vexo {
namespace {

// The fixture builds the templates in dependency order: the debris template comes first because
// each bar cube bursts into an instance from the debris template's pool. The cube template is kept
// inactive, and the bars take their cubes from its pool. MakeTarget then supplies the target and
// bar pair that the tests damage.
class TargetTest : public CourseFixture {
 protected:
  void SetUp() override {
    CourseFixture::SetUp();
    debris = Template("Debris");
    debris->AddComponent<Destructible>();
    cube = GameObject::Create("HPCubeTemplate");
    cube->AddComponent<HPCube>()->destructible = PoolTemplate(debris);
    cube->SetActive(false);
  }
  // A target with its bar (and the bar's cubes), as authored side by side.
  Targetable* MakeTarget(int health, HealthBar3D** barOut = nullptr) {
    // The box is 2 deep and centred at z = 5, so its near face is at z = 4, where the hit tests
    // expect the effects. The bar is a separate object tied to the target only by reference, so a
    // test that removes the target must remove the bar too. Tests run a frame before they read the
    // bar's cubes.
    GameObject* go = GameObject::Create("Target");
    go->transform()->SetPosition({0, 0, 5});
    go->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    auto* target = go->AddComponent<Targetable>();
    target->maxHealth = health;
    GameObject* barObject = GameObject::Create("Bar");
    barObject->transform()->SetPosition({0, 3, 5});
    auto* bar = barObject->AddComponent<HealthBar3D>();
    bar->targetable.Reset(target);
    bar->hpCubeTemplate = PoolTemplate(cube);
    if (barOut) *barOut = bar;
    return target;
  }
  GameObject* debris = nullptr;
  GameObject* cube = nullptr;
};

TEST_F(TargetTest, AKillingHitRaisesOnceAndGivesTheTargetBack) {
  HealthBar3D* bar = nullptr;
  Targetable* target = MakeTarget(1, &bar);
  std::vector<int> changes;
  int died = 0;
  target->OnChangeHealth.Subscribe([&](int d) { changes.push_back(d); });
  target->OnDied.Subscribe([&] { ++died; });
  Frame();
  ASSERT_EQ(bar->hpCube.size(), 1u);

  EXPECT_TRUE(target->TakeDamage(3));
  // Health isn't clamped at zero: 1 - 3 gives -2, and listeners receive the full signed change of
  // -3.
  EXPECT_EQ(target->currentHealth, -2);
  EXPECT_EQ(changes, std::vector<int>{-3});
  EXPECT_EQ(died, 1);
  // The index points at the last cube still shown, so -1 means that none is left.
  EXPECT_EQ(bar->currentIndex, -1);
  EXPECT_FALSE(bar->hpCube[0]->gameObject()->activeSelf());
  EXPECT_EQ(MadeBy(debris) - InPool(debris), 1) << "the cube burst into one debris instance";
  EXPECT_FALSE(target->gameObject()->activeSelf()) << "a placed target is switched off";

  // A dead target refuses further damage: the call returns false and raises neither event again.
  EXPECT_FALSE(target->TakeDamage(1));
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(died, 1);

  // Setting health directly never kills.
  target->OnReset();
  // The reset comes first so that the earlier death can't be the reason OnDied stays silent. Only
  // ChangeHealth is under test here, taking health from 0 to -1.
  target->currentHealth = 0;
  target->ChangeHealth(-1);
  EXPECT_EQ(died, 1);
}

TEST_F(TargetTest, BarCubesAreLaidOutAroundTheMiddle) {
  struct Case {
    int health;
    std::vector<float> xs;
  };
  // Neighbouring cubes are 1.1 apart, with index 0 at the largest x. Three cubes are centred on 0,
  // while two sit at 0.05 and -1.05, so their midpoint is -0.5. Zero health is a valid case and
  // gives a bar without cubes.
  for (const Case& c : {Case{3, {1.1f, 0, -1.1f}}, Case{2, {0.05f, -1.05f}}, Case{1, {0}}, Case{0, {}}}) {
    SCOPED_TRACE(c.health);
    HealthBar3D* bar = nullptr;
    Targetable* target = MakeTarget(c.health, &bar);
    Frame();
    ASSERT_EQ(bar->hpCube.size(), c.xs.size());
    for (size_t i = 0; i < c.xs.size(); ++i) {
      Transform* t = bar->hpCube[i]->transform();
      EXPECT_EQ(t->parent(), bar->transform());
      EXPECT_NEAR(t->localPosition().x, c.xs[i], 1e-5f);
      EXPECT_TRUE(t->gameObject()->activeSelf());
    }
    bar->UpdateBar(-2);  // ignored by a bar without cubes
    bar->UpdateBar(+5);  // healing is not shown
    // The index starts at count - 1 and drops by one for each cube lost, but not below -1. Three
    // cubes give 2 - 2 = 0, two give 1 - 2 = -1, one gives 0 - 1 = -1, and an empty bar stays at
    // -1.
    EXPECT_EQ(bar->currentIndex, int(c.xs.size()) - 1 - std::min<int>(2, int(c.xs.size())));
    Destroy(target->gameObject());
    Destroy(bar->gameObject());
    Frame();
  }
}

// Counts calls to SetSwitch whatever the value of the argument, so switching off would raise the
// counter as well. The tests compare exact counts to prove that a phase isn't entered twice.
class Recorder : public SwitchTarget {
 public:
  void SetSwitch(bool on) override {
    SwitchTarget::SetSwitch(on);
    ++switchedOn;
  }
  int switchedOn = 0;
};

TEST_F(TargetTest, PhasesAreEnteredOneAtATimeAtTheirThresholds) {
  auto makeSwitch = [&](Targetable* target, std::vector<Recorder*>& phases, Recorder*& death) {
    // Authored before it wakes, as a scene would: it subscribes when activated.
    GameObject* go = GameObject::Create("Phases");
    go->SetActive(false);
    auto* ps = go->AddComponent<PhaseSwitch>();
    ps->targetable.Reset(target);
    // Thresholds are listed from high to low, in the order the phases are entered as health falls.
    for (int threshold : {8, 5, 2}) {
      phases.push_back(GameObject::Create("Phase")->AddComponent<Recorder>());
      ps->phaseArray.push_back({threshold, {Ref<SwitchTarget>(phases.back())}});
    }
    death = GameObject::Create("Death")->AddComponent<Recorder>();
    ps->deathEvents = {Ref<SwitchTarget>(death)};
    go->SetActive(true);
    return ps;
  };

  // Hit by 1 at a time: each phase at its own threshold, the death events at 0.
  HealthBar3D* bar = nullptr;
  Targetable* target = MakeTarget(10, &bar);
  std::vector<Recorder*> phases;
  Recorder* death = nullptr;
  PhaseSwitch* ps = makeSwitch(target, phases, death);
  Frame();
  // -1 marks a phase not entered yet, so only the first health value at which its counter reads 1
  // is kept. Ten hits take health from 10 to 0, and a phase is entered when health equals its
  // threshold: the second hit leaves 8 and enters phase 0.
  std::vector<int> enteredAt(3, -1);
  for (int health = 9; health >= 0; --health) {
    target->TakeDamage(1);
    for (int p = 0; p < 3; ++p) {
      if (phases[size_t(p)]->switchedOn == 1 && enteredAt[size_t(p)] < 0) enteredAt[size_t(p)] = health;
    }
  }
  EXPECT_EQ(enteredAt, (std::vector<int>{8, 5, 2}));
  // Death doesn't move the phase on: the index stays at the last phase, and the death events are
  // counted separately.
  EXPECT_EQ(ps->currentPhase, 2);
  EXPECT_TRUE(ps->IsLastPhase());
  EXPECT_EQ(death->switchedOn, 1);
  for (Recorder* r : phases) EXPECT_EQ(r->switchedOn, 1);

  // A reset brings back full health, every cube and no phase.
  target->gameObject()->SetActive(true);
  target->OnReset();
  bar->OnReset();
  ps->OnReset();
  EXPECT_EQ(target->currentHealth, 10);
  EXPECT_EQ(bar->currentIndex, 9);
  for (const auto& c : bar->hpCube) EXPECT_TRUE(c->gameObject()->activeSelf());
  EXPECT_EQ(ps->currentPhase, -1);

  // One hit of 6 (10 -> 4) enters only the first phase; the next change enters the second.
  target->TakeDamage(6);
  // Health 4 is below both 8 and 5, yet one health change advances by at most one phase. The
  // following hit, 4 -> 3, enters phase 1 although no threshold is crossed by it. Counters run on
  // from the first half, which is why phases[1] goes from 1 to 2.
  EXPECT_EQ(ps->currentPhase, 0);
  EXPECT_EQ(phases[1]->switchedOn, 1) << "not entered again by this hit";
  target->TakeDamage(1);
  EXPECT_EQ(ps->currentPhase, 1);
  EXPECT_EQ(phases[1]->switchedOn, 2);
}

// A projectile that carries both a damager and a hit effect, flying into a target.
class HitTest : public TargetTest {
 protected:
  // Each call replaces `spark` with a new template, so later spark counts refer to the most recent
  // shell only. The flag sets the order in which the two hit parts are attached, letting a test
  // show that the outcome doesn't depend on it.
  GameObject* MakeShell(bool damagerFirst, bool damagerHasEffect = true) {
    spark = Template("Spark");
    GameObject* shell = Template("Shell");
    auto* sphere = shell->AddComponent<SphereCollider>();
    sphere->SetRadius(0.3f);
    sphere->SetIsTrigger(true);
    shell->AddComponent<Rigidbody>()->SetIsKinematic(true);
    shell->AddComponent<projectile::LinearProjectile>()->acceleration = 20;
    auto addDamager = [&] {
      auto* d = shell->AddComponent<Damager>();
      d->damage = 2;
      if (damagerHasEffect) d->collisionParticles = PoolTemplate(spark);
    };
    auto addEffect = [&] { shell->AddComponent<projectile::ECollisionEffect>()->collisionParticles = PoolTemplate(spark); };
    if (damagerFirst) {
      addDamager();
      addEffect();
    } else {
      addEffect();
      addDamager();
    }
    return shell;
  }
  // Takes a shell from its pool, detaches it from any parent and fires it from the origin along
  // +z, straight at the face of a target made by MakeTarget.
  GameObject* Fire(GameObject* shell) {
    GameObject* shot = Poolable::TryGetPoolable(PoolTemplate(shell));
    shot->transform()->SetParent(nullptr);
    shot->GetComponent<projectile::IProjectile>()->FireInDirection({0, 0, 0}, {0, 0, 1});
    return shot;
  }
  GameObject* spark = nullptr;
};

TEST_F(HitTest, BothHitPartsPlayAndTheDamageLandsBeforeTheShellGoesHomeOnce) {
  for (bool damagerFirst : {true, false}) {
    SCOPED_TRACE(damagerFirst ? "damager first" : "effect first");
    Targetable* target = MakeTarget(5);
    GameObject* shell = MakeShell(damagerFirst);
    Frame();
    GameObject* shot = Fire(shell);
    Seconds(1);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(target->currentHealth, 3) << "damage dealt once";
    EXPECT_FALSE(shot->activeSelf());
    // Equal counts rule out both a shell that never came back and one that was put into the pool
    // twice by its two parts.
    EXPECT_EQ(InPool(shell), MadeBy(shell)) << "home, and listed once";
    // Both parts played their effect where the shell met the target's face (z = 4).
    ASSERT_EQ(MadeBy(spark) - InPool(spark), 2);
    // The pool's list also holds idle sparks, so inactive ones are skipped before positions are
    // checked.
    for (const auto& s : manager->FindPool(PoolTemplate(spark))->all()) {
      if (!s->gameObject()->activeSelf()) continue;
      EXPECT_NEAR(s->transform()->position().z, 4, 0.6f);
      EXPECT_NEAR(s->transform()->position().x, 0, 1e-4f);
    }
    // Fired again from the pool, the same shell hits again.
    Fire(shell);
    Seconds(1);
    // Two shots of 2 damage take health 5 -> 3 -> 1, so the target survives and stays in place for
    // the second shot.
    EXPECT_EQ(target->currentHealth, 1);
    Destroy(target->gameObject());
    Frame();
    // The next pass makes new shell and spark templates, so the pools of this pass are dropped
    // first.
    manager->m_Pools.clear();
  }
}

TEST_F(HitTest, ADamagerWithoutEffectDealsNothingAndAPlainColliderTakesNoDamage) {
  Targetable* target = MakeTarget(5);
  GameObject* shell = MakeShell(true, /*damagerHasEffect=*/false);
  Frame();
  Fire(shell);
  Seconds(1);
  // The damager has no particles here, and its damage of 2 is not applied. The shell still returns
  // to its pool.
  EXPECT_EQ(target->currentHealth, 5);
  EXPECT_EQ(InPool(shell), MadeBy(shell));

  // Into a wall without a Targetable: the effects play, nobody is hurt.
  target->gameObject()->SetActive(false);
  // The wall takes the place of the target, which is switched off so that it can't be hit instead.
  GameObject* wall = GameObject::Create("Wall");
  wall->transform()->SetPosition({0, 0, 5});
  wall->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
  GameObject* armed = MakeShell(true);
  Frame();
  Fire(armed);
  Seconds(1);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(MadeBy(spark) - InPool(spark), 2);
}

}  // namespace
}  // namespace vexo
