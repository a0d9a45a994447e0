// Turrets against the authored test car, with the turret's own fire
// animation deciding the moment of each shot; the projectile's flight.
#include "engine/assets/Prefab.h"
#include "engine/render/Animator.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarVisuals.h"
#include "game/car/NiboCarExplosiveBody.h"
#include "game/course/AttackAffector.h"
#include "game/course/ExplosiveBodies.h"
#include "game/course/BombOnHit.h"
#include "game/course/Targetter.h"
#include "game/course/TurretParts.h"
#include "game/projectile/LinearProjectile.h"
#include "game/projectile/ProjectileHit.h"
#include "tests/game/course/CourseFixture.h"

namespace vexo {
namespace {

class TurretTest : public CourseFixture {
 protected:
  void SetUp() override {
    CourseFixture::SetUp();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    GameObject* root = Instantiate(*Prefab::Load("prefabs/cars/test_car"));
    car = root->GetComponent<NiboCarVisuals>()->carController.get();
    Park({0, 1, -40});

    // The stages' layers keep shells out of trigger volumes such as the range.
    shell = Template("Shell");
    shell->SetLayer(LayerMask::NameToLayer("Projectile"));
    auto* sphere = shell->AddComponent<SphereCollider>();
    sphere->SetRadius(0.2f);
    sphere->SetIsTrigger(true);
    shell->AddComponent<Rigidbody>()->SetIsKinematic(true);
    shell->AddComponent<projectile::LinearProjectile>()->acceleration = 5;
    shell->AddComponent<projectile::ECollisionEffect>();

    // The turret: a range volume, a head with a barrel and muzzle, the state
    // machine with its fire clip, the relay, the launcher and the logic.
    GameObject* range = GameObject::Create("Range");
    range->SetLayer(LayerMask::NameToLayer("Trigger"));
    auto* box = range->AddComponent<BoxCollider>();
    box->SetSize({20, 6, 20});
    box->SetIsTrigger(true);
    targetter = range->AddComponent<Targetter>();

    turretObject = GameObject::Create("Turret");
    turretObject->SetActive(false);
    head = GameObject::Create("Head")->transform();
    head->SetParent(turretObject->transform(), false);
    head->SetLocalPosition({0, 1, 0});
    Transform* barrel = GameObject::Create("Barrel")->transform();
    barrel->SetParent(head, false);
    Transform* muzzle = GameObject::Create("Muzzle")->transform();
    muzzle->SetParent(barrel, false);
    muzzle->SetLocalPosition({0, 0, 1});
    turretObject->AddComponent<Animator>()->controller = AssetDatabase::Load<AnimatorController>("anim/turret");
    auto* relay = turretObject->AddComponent<AnimationController>();
    turretObject->AddComponent<EForwardLauncher>();
    turret = turretObject->AddComponent<AttackAffector>();
    turret->projectile = PoolTemplate(shell);
    turret->targetter.Reset(targetter);
    turret->aimHeader.Reset(head);
    turret->firePoint.Reset(muzzle);
    turret->animController.Reset(relay);
    turret->startSwitchState = true;
  }
  void Start() {
    turretObject->SetActive(true);
    Frame();
  }
  void Park(const Vector3& at) {
    car->transform()->SetPositionAndRotation(at, Quat::identity);
    car->clearVelocity();
    Frame();
  }
  // Shots fired since the last reset, and shells out of the pool now.
  int Fired() { return int(turret->mProjectiles.size()); }
  int Out() { return MadeBy(shell) - InPool(shell); }

  NiboCarController* car = nullptr;
  GameObject* shell = nullptr;
  GameObject* turretObject = nullptr;
  Transform* head = nullptr;
  Targetter* targetter = nullptr;
  AttackAffector* turret = nullptr;
};

TEST_F(TurretTest, TheFirstShotLeavesOnTheAnimationEventOneSecondAfterTracking) {
  Start();
  Park({6, 1, 3});
  ASSERT_EQ(turret->trackingTarget.get(), car);
  // Tracking began with this frame's trigger report; the clock runs from the next tick.
  float sinceTracking = 0;
  while (!Fired() && sinceTracking < 3) {
    Frame();
    sinceTracking += float(dt);
  }
  // The clock runs out at 1 s; the fire clip's OnFire comes 0.25 s into it.
  EXPECT_NEAR(sinceTracking, 1.25f, 0.05f);
  ASSERT_EQ(Fired(), 1);
  projectile::LinearProjectile* shot = turret->mProjectiles[0]->GetComponent<projectile::LinearProjectile>();
  EXPECT_TRUE(shot->isFired);
  // Out of the muzzle along the head's heading: towards the car (x > 0).
  EXPECT_GT(shot->transform()->forward().x, 0.5f);
  EXPECT_NEAR(shot->transform()->forward().y, 0, 1e-3f);

  // Then every second of tracked time.
  Seconds(1.05f);
  EXPECT_EQ(Fired(), 2);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// The authored turret, shell and barrel: a shell reaches a car parked in the
// turret's range over the course's edge, and one that meets an explosive
// barrel on the way blows it up.
TEST_F(TurretTest, TheAuthoredTurretsShellsHitAParkedCarAndBlowUpABarrel) {
  struct Case {
    const char* name;
    bool barrelInTheWay;
  };
  for (const Case c : {Case{"a car parked in range", false}, Case{"a barrel between them", true}}) {
    SCOPED_TRACE(c.name);
    int explosions = 0;
    auto* body = car->GetComponentInParent<NiboCarExplosiveBody>();
    ScopedConnection counted(body->OnExplode, body->OnExplode.Subscribe([&explosions] { ++explosions; }));
    GameObject* authored = Instantiate(*Prefab::Load("prefabs/course/turret"));
    authored->transform()->SetPosition({0, 0, 60});
    GameObject* barrel = nullptr;
    if (c.barrelInTheWay) {
      barrel = Instantiate(*Prefab::Load("prefabs/course/explosive_barrel"));
      barrel->transform()->SetPosition({0, 0, 66});
    }
    Park({0, 2, 71});
    for (int i = 0; i < 5 * 60 && explosions == 0 && !(barrel && barrel->GetComponent<EnemyExplosiveBody>()->hasExploded());
         ++i) {
      Frame();
    }
    if (barrel) {
      EXPECT_TRUE(barrel->GetComponent<EnemyExplosiveBody>()->hasExploded()) << "within five shots";
      EXPECT_EQ(explosions, 0) << "the barrel took the shell";
    } else {
      EXPECT_EQ(explosions, 1) << "hit within five shots";
    }
    DestroyImmediate(authored);
    if (barrel) DestroyImmediate(barrel);
    body->restore();
    body->TransportToRestorePosition();
  }
}

TEST_F(TurretTest, TheHeadHoldsWhileTheFireAnimationPlays) {
  Start();
  Park({8, 1, 0});
  Seconds(1.0f);  // the clock has just run out: the animation plays
  ASSERT_FALSE(turret->rotatable);
  const float heldYaw = head->eulerAngles().y;
  Park({0, 1, 8});  // the car moves round to the front
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(head->eulerAngles().y, heldYaw) << "held for the whole clip";
  Seconds(0.3f);
  EXPECT_TRUE(turret->rotatable) << "free again at the end of the clip";
  Seconds(1);
  EXPECT_LT(Mathf::DeltaAngle(0, head->eulerAngles().y), heldYaw - 20) << "turned towards the car's new place";
  EXPECT_NEAR(head->eulerAngles().x, 0, 1e-3f);
  EXPECT_NEAR(head->eulerAngles().z, 0, 1e-3f);
}

TEST_F(TurretTest, ASwitchedOffTurretHoldsItsClockButItsRangeStillSeesTheCar) {
  turret->startSwitchState = false;
  Start();
  Park({5, 1, 5});
  Seconds(3);
  EXPECT_EQ(Fired(), 0);
  EXPECT_FLOAT_EQ(turret->fireCount, 1);
  EXPECT_FLOAT_EQ(head->eulerAngles().y, 0);
  EXPECT_EQ(targetter->target.get(), car);
  turret->SetSwitch(true);
  Seconds(1.3f);
  EXPECT_EQ(Fired(), 1) << "tracks at once when switched on";
}

TEST_F(TurretTest, AnythingLeavingTheRangeClearsTheTarget) {
  Start();
  Park({5, 1, 5});
  GameObject* crate = GameObject::Create("Crate");
  crate->transform()->SetPosition({-5, 1, -5});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
  Frame();
  ASSERT_EQ(turret->trackingTarget.get(), car);
  crate->transform()->SetPosition({-50, 1, -50});
  Frame(2);
  EXPECT_FALSE(turret->trackingTarget) << "the crate left, not the car";
  EXPECT_FALSE(targetter->target);
  Seconds(2);
  EXPECT_EQ(Fired(), 0);
}

TEST_F(TurretTest, AResetGivesBackEveryShotAndRestsTheHead) {
  Start();
  Park({6, 1, 3});
  Seconds(3.5f);
  ASSERT_GE(Fired(), 3);
  ASSERT_GE(Out(), 1) << "one still in flight";
  turret->OnReset();
  EXPECT_EQ(Out(), 0);
  EXPECT_TRUE(turret->mProjectiles.empty());
  EXPECT_EQ(head->localEulerAngles(), Vec3::zero);
  EXPECT_TRUE(turret->rotatable);
  EXPECT_FALSE(turret->trackingTarget) << "the car inside is not tracked again until it re-enters";
  EXPECT_TRUE(turretObject->GetComponent<Animator>()->IsInState("Idle"));
  Seconds(2);
  EXPECT_EQ(Fired(), 0);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(TurretTest, AShellWithABombPartBlowsUpTheCarUnlessItIsInvisible) {
  shell->AddComponent<BombOnHit>();
  for (bool invisible : {true, false}) {
    SCOPED_TRACE(invisible ? "invisible" : "visible");
    if (invisible) car->OnInvisible(30);
    Start();
    Park({6, 1, 3});
    Seconds(3);
    EXPECT_GE(Fired(), 1);
    EXPECT_EQ(car->gameObject()->activeSelf(), invisible) << "the blown-up car's sphere is switched off";
    car->StopInvisible();
    turretObject->SetActive(false);
    turret->OnReset();
    Park({0, 1, -40});  // out of range, so that it is tracked again when it comes back
  }
}

TEST_F(TurretTest, ProjectilesFlyAtTheirAccelerationWhateverTheirStartSpeed) {
  struct Case {
    float acceleration, startSpeed, travelled;
  };
  for (const Case& c : {Case{0, 30, 0}, Case{6, 0, 6}, Case{6, 40, 6}}) {
    SCOPED_TRACE(testing::Message() << "acceleration " << c.acceleration << " startSpeed " << c.startSpeed);
    GameObject* go = GameObject::Create("Bolt");
    auto* bolt = go->AddComponent<projectile::LinearProjectile>();
    bolt->acceleration = c.acceleration;
    bolt->startSpeed = c.startSpeed;
    int fired = 0;
    bolt->AddFiredListener([&] { ++fired; });
    bolt->FireInDirection({0, 50, 0}, {3, 0, 4});
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(bolt->isFired);
    Seconds(1);
    const Vector3 moved = go->transform()->position() - Vector3(0, 50, 0);
    EXPECT_NEAR(Vec3::Magnitude(moved), c.travelled, 0.05f);
    if (c.travelled > 0) {
      EXPECT_NEAR(moved.x / moved.z, 0.75f, 1e-3f);
    }
    Destroy(go);
  }
  // Fired at a velocity, it takes that speed; at a point, it faces the point.
  auto* bolt = GameObject::Create("Bolt")->AddComponent<projectile::LinearProjectile>();
  bolt->FireAtVelocity({0, 0, 0}, {0, 0, 7});
  EXPECT_FLOAT_EQ(bolt->startSpeed, 7);
  bolt->FireAtPoint({0, 0, 0}, {-5, 0, 0});
  EXPECT_NEAR(bolt->transform()->forward().x, -1, 1e-5f);
}

}  // namespace
}  // namespace vexo
