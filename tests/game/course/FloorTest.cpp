// Trigger floors and switch plates against the authored test car, with the
// real physics world reporting the trigger entries.
#include <gtest/gtest.h>

#include <array>

#include "app/GameTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/scene/World.h"
#include "game/car/CarTypes.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarVisuals.h"
#include "game/course/BoosterFloor.h"
#include "game/course/CourseTypes.h"
#include "game/course/ForceRotateFloor.h"
#include "game/course/KeyFloor.h"
#include "game/course/ObjectActiveFloor.h"
#include "game/course/SFXObject.h"
#include "game/course/SwitchObject.h"
#include "game/course/TeleportFloor.h"
#include "tests/game/course/CourseFixture.h"
#include "game/car/NiboCarCamera.h"
#include "game/core/CoreTypes.h"
#include "game/core/PoolManager.h"
#include "game/core/Poolable.h"
#include "game/race/RaceCamera.h"
#include "game/race/ResetObject.h"
#include "game/stage/StageTypes.h"

namespace vexo {
namespace {

// Drives the test car into trigger floors in a small physics world and checks what each entry does
// to the car, the switches, the volumes and the linked objects. FloorTest builds the ground, one
// section and the parked car; a test adds floors under the section, sets their fields, then steps
// so that they start. A pass is Enter or Drive followed by Park, each of which runs one frame, so
// the car leaves the volume before it enters again. Tests that check resets make the Respawner
// after the floors, then call Respawn or StopObjects on it. TeleportTest adds a portal with an
// exit, effects and sound.
constexpr double kStep = 0.02;  // one physics step per frame
// Parking is 60 units behind the origin, well outside the 8-unit volumes the tests build, so a
// parked car touches none of them.
const Vector3 kParking{0, 2, -60};

class FloorTest : public testing::Test {
 protected:
  // The world is prepared before any object is created. The car prefab holds its controller behind
  // NiboCarVisuals, so the controller is fetched through that component.
  void SetUp() override {
    PrepareCourseWorld(world);

    GameObject* ground = GameObject::Create("Ground");
    // The box is 1 high and centred at -0.5, which puts the road surface at y = 0. Its 400-unit
    // sides also reach under the parking spot and the portal exit at x = 50, z = 50.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});

    section = GameObject::Create("Section");
    GameObject* root = Instantiate(*Prefab::Load("prefabs/cars/test_car"));
    car = root->GetComponent<NiboCarVisuals>()->carController.get();
    ASSERT_TRUE(car);
    Step();  // the car's own first frame places it; park it after that
    Park();
  }

  // A floor of the course section: its trigger volume, the element, and the
  // reset container the checkpoints talk to.
  template <typename T>
  T* MakeFloor(const std::string& name, const Vector3& position, float yaw = 0) {
    // The floor hangs under the current section, so destroying the section takes the floor with
    // it, and a Respawner added to the section later can find its ResetContainer. The volume spans
    // y -1 to 1 around the floor's position.
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(section->transform());
    go->transform()->SetPositionAndRotation(position, Quat::Euler(0, yaw, 0));
    auto* box = go->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({8, 2, 8});
    T* floor = go->AddComponent<T>();
    go->AddComponent<ResetContainer>();
    return floor;
  }
  // Gathers the section's containers (as the stage does once it is built).
  Respawner* MakeRespawner() { return section->AddComponent<Respawner>(); }

  Collider* ColliderOf(Component* c) { return c->GetComponent<Collider>(); }

  // Each frame advances 0.02 s, so Step(25) is half a second and Step(30) is 0.6 s.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.RunFrame(kStep);
  }
  // Sets the car down, still, in the middle of `floor` and runs the step that reports it.
  void Enter(Component* floor) {
    // The position is set directly and the velocity cleared, so any motion seen after the step
    // comes from the floor or from gravity. The rotation is left alone, because some tests check
    // whether the floor changed it.
    car->transform()->SetPosition(floor->transform()->position() + Vector3(0, 2, 0));
    car->clearVelocity();
    Step();
  }
  // Besides moving the car away, this restores the identity rotation and stops a running boost, so
  // nothing carries over into the next pass. The step at the end is needed for physics to see the
  // car leave; without it the next Enter could not count as a fresh entry.
  void Park() {
    car->transform()->SetPositionAndRotation(kParking, Quat::identity);
    car->clearVelocity();
    car->StopBooster();
    Step();
  }

  World world;
  // Tests that loop over cases destroy this object and create another, so MakeFloor and
  // MakeRespawner work on whichever section it points to at that moment.
  GameObject* section = nullptr;
  NiboCarController* car = nullptr;
};

TEST_F(FloorTest, BoosterHandsTheCarItsBoostAndPushAlongItsOwnAxes) {
  // Turned a quarter right: its forward is world +x.
  auto* booster = MakeFloor<BoosterFloor>("Booster", {0, 0, 0}, 90);
  // The fields are set before the first Step, so the floor's first frame already sees the start
  // state it is meant to take.
  booster->startSwitchState = true;
  booster->boosterDuration = 2;
  booster->boostMultiplier = 1.5f;
  booster->quickBoostAddend = 30;
  GameObject* sound = GameObject::Create("BoosterSound");
  auto* source = sound->AddComponent<AudioSource>();
  // With playOnAwake off, a playing source after the entry can only have been started by the
  // booster.
  source->playOnAwake = false;
  auto* sfx = sound->AddComponent<SFXObject>();
  sfx->source.Reset(source);
  sfx->clips = {SoundBank::Get("audio/booster")};
  booster->sfxSource.Reset(sfx);
  Step();

  Enter(booster);
  EXPECT_FLOAT_EQ(car->getBoostMultiplier(), 1.5f);
  EXPECT_NEAR(car->boostCount, 2.0f - kStep, 1e-4f) << "started, then counted down by the frame";
  EXPECT_TRUE(source->isPlaying());
  Step();
  const Vector3 v = car->getBody()->velocity();
  // The car starts at rest and facing +z, so nearly all of the 30-unit push must show up on x, and
  // z must stay close to 0.
  EXPECT_GT(v.x, 25) << "pushed along the booster's forward axis, not the car's";
  EXPECT_NEAR(v.z, 0, 0.5f);

  // The boost runs down; a second pass starts it again with the same values.
  Step(25);
  // The count was 1.98 after the entry and 1.96 one step later; 25 more steps take off 0.5 and
  // leave about 1.46.
  EXPECT_LT(car->boostCount, 1.6f);
  Park();
  Enter(booster);
  EXPECT_NEAR(car->boostCount, 2.0f - kStep, 1e-4f);
  EXPECT_FLOAT_EQ(car->getBoostMultiplier(), 1.5f);
}

TEST_F(FloorTest, BoosterJumpAndZeroPush) {
  struct Case {
    float quick, jump;
    bool airborne;
  };
  // Both cases have no forward push, so only the jump value differs. Even with both at zero the
  // booster still starts its timer, with the default multiplier of 1 and the default duration of
  // 3.
  for (const Case c : {Case{0, 25, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "quick " << c.quick << " jump " << c.jump);
    auto* booster = MakeFloor<BoosterFloor>("Booster", {0, 0, 0});
    booster->startSwitchState = true;
    booster->quickBoostAddend = c.quick;
    booster->jumpBoostAddend = c.jump;
    Step();
    Enter(booster);
    EXPECT_FLOAT_EQ(car->getBoostMultiplier(), 1.0f);
    EXPECT_NEAR(car->boostCount, 3.0f - kStep, 1e-4f) << "default duration";
    Step(10);
    // The car was set down at y = 2. An upward speed of 25 held for ten steps, 0.2 s, would add
    // about 5 before gravity takes its share, well past 4, while the car without a jump stays
    // below.
    EXPECT_EQ(car->transform()->position().y > 4, c.airborne);
    Destroy(booster->gameObject());
    Park();
  }
}

TEST_F(FloorTest, BoosterIgnoresOtherBodiesAndStaysOffWhileSwitchedOff) {
  auto* booster = MakeFloor<BoosterFloor>("Booster", {0, 0, 0});
  booster->boostMultiplier = 2;  // startSwitchState false
  Step();
  Enter(booster);
  EXPECT_FLOAT_EQ(car->getBoostMultiplier(), 1.0f) << "switched off: the car passes unboosted";
  EXPECT_TRUE(ColliderOf(booster)->enabled()) << "an off floor keeps its volume";
  Park();

  // A loose crate falling through the volume has no controller: nothing happens.
  GameObject* crate = GameObject::Create("Crate");
  crate->transform()->SetPosition({0, 4, 0});
  crate->AddComponent<Rigidbody>();
  crate->AddComponent<BoxCollider>();
  booster->SetSwitch(true);
  Step(30);
  EXPECT_FLOAT_EQ(car->getBoostMultiplier(), 1.0f);

  // The same floor now boosts the car, which shows that the 1.0 in the first pass came from the
  // switch and not from a badly placed volume.
  Enter(booster);
  EXPECT_FLOAT_EQ(car->getBoostMultiplier(), 2.0f);
}

TEST_F(FloorTest, RotateFloorSnapsTheHeadingAndWearsOutAfterItsCount) {
  struct Case {
    // The limit applies only when useForceCount is set and forceCount is positive. Zero and
    // negative counts mean no limit, so those cases act on all four passes, as does a count of 1
    // with the flag off.
    bool useForceCount;
    int forceCount;
    int acts;  // out of four passes
  };
  for (const Case c : {Case{false, 1, 4}, Case{true, 1, 1}, Case{true, 3, 3}, Case{true, 0, 4}, Case{true, -2, 4}}) {
    SCOPED_TRACE(testing::Message() << "use " << c.useForceCount << " count " << c.forceCount);
    auto* floor = MakeFloor<ForceRotateFloor>("Rotate", {0, 0, 0});
    floor->startSwitchState = true;
    GameObject* heading = GameObject::Create("Heading");
    heading->transform()->SetParent(floor->transform());
    // A yaw of 90 makes the heading's forward world +x, which is what the passes compare against
    // Vec3::right.
    heading->transform()->SetEulerAngles({0, 90, 0});
    floor->forwardTransform.Reset(heading->transform());
    floor->useForceCount = c.useForceCount;
    floor->forceCount = c.forceCount;
    Respawner* respawner = MakeRespawner();
    Step();

    int acts = 0;
    for (int pass = 0; pass < 4; ++pass) {
      // The steering is set to a non-zero value before each pass so both outcomes can be told
      // apart: a pass that acts clears it to 0, and a worn floor leaves it at 0.7. Park has
      // already turned the car back to +z, so facing +x must be this pass's doing.
      car->setSteering(0.7f);
      Enter(floor);
      if (Vec3::Distance(car->transform()->forward(), Vec3::right) < 1e-3f) {
        ++acts;
        EXPECT_EQ(car->getSteering(), 0.0f);
        EXPECT_NEAR(car->transform()->position().x, 0, 1e-3f) << "the position is not touched";
      } else {
        EXPECT_EQ(car->getSteering(), 0.7f);
      }
      Park();
    }
    EXPECT_EQ(acts, c.acts);
    // The largest limit tried is 3, so four acts out of four means an unlimited floor, and that is
    // the one kind whose volume is still enabled here.
    EXPECT_EQ(ColliderOf(floor)->enabled(), c.acts == 4);

    // A respawn of the section gives a worn floor its uses back.
    respawner->Respawn();
    EXPECT_EQ(floor->count, 0);
    EXPECT_TRUE(ColliderOf(floor)->enabled());
    Enter(floor);
    EXPECT_LT(Vec3::Distance(car->transform()->forward(), Vec3::right), 1e-3f);
    Park();
    // The floor, its heading and the respawner all live under the section and go with it. The new
    // section must exist before the next case calls MakeFloor.
    Destroy(section);
    section = GameObject::Create("Section");
    Step();
  }
}

TEST_F(FloorTest, SwitchPlateTurnsItsTargetsOnOnceAndTheSectionResetDecides) {
  // Two boosters that start off; only one goes back off after a respawn.
  auto* resetting = MakeFloor<BoosterFloor>("Resetting", {20, 0, 0});
  resetting->resetSwitch = true;
  resetting->boostMultiplier = 2;
  auto* keeping = MakeFloor<BoosterFloor>("Keeping", {-20, 0, 0});
  keeping->boostMultiplier = 3;
  auto* plate = MakeFloor<SwitchObject>("Plate", {0, 0, 30});
  plate->targets = {Ref<SwitchTarget>(resetting), Ref<SwitchTarget>(keeping)};
  Respawner* respawner = MakeRespawner();
  Step();
  EXPECT_FALSE(resetting->mSwitch);

  Enter(keeping);
  EXPECT_FLOAT_EQ(car->getBoostMultiplier(), 1.0f) << "off until the plate is pressed";
  Park();

  // Anything presses the plate, here a falling crate.
  GameObject* crate = GameObject::Create("Crate");
  crate->transform()->SetPosition(plate->transform()->position() + Vector3(0, 3, 0));
  crate->AddComponent<Rigidbody>();
  crate->AddComponent<BoxCollider>();
  Step(30);
  EXPECT_TRUE(resetting->mSwitch);
  EXPECT_TRUE(keeping->mSwitch);
  EXPECT_FALSE(ColliderOf(plate)->enabled()) << "fires once per reset";

  // Further touches are ignored until the reset.
  keeping->SetSwitch(false);
  // The booster was switched off by hand first, so a second press of the plate would show by
  // turning it on again. It is then switched back on for the checks that follow.
  Enter(plate);
  EXPECT_FALSE(keeping->mSwitch);
  keeping->SetSwitch(true);
  Park();
  Enter(keeping);
  EXPECT_FLOAT_EQ(car->getBoostMultiplier(), 3.0f);
  Park();

  respawner->Respawn();
  EXPECT_TRUE(ColliderOf(plate)->enabled());
  EXPECT_FALSE(resetting->mSwitch) << "resetSwitch: back to its start state";
  EXPECT_TRUE(keeping->mSwitch) << "no resetSwitch: stays on";
  Enter(resetting);
  EXPECT_FLOAT_EQ(car->getBoostMultiplier(), 1.0f);
  Park();
  Enter(plate);
  EXPECT_TRUE(resetting->mSwitch);
  Park();

  // The car has moved on: the section shuts down for good.
  respawner->StopObjects();
  EXPECT_FALSE(resetting->mSwitch);
  EXPECT_FALSE(keeping->mSwitch);
  EXPECT_FALSE(ColliderOf(plate)->enabled());
  EXPECT_FALSE(ColliderOf(keeping)->enabled());
  respawner->Respawn();
  EXPECT_FALSE(ColliderOf(keeping)->enabled()) << "a booster's reset does not bring its volume back";
}

TEST_F(FloorTest, KeyPlateRaisesItsPlateOncePerReset) {
  auto* key = MakeFloor<KeyFloor>("Key", {0, 0, 0});
  GameObject* plate = GameObject::Create("Plate");
  plate->transform()->SetPosition({0, 0.1f, 0});
  key->visualsFloor.Reset(plate->transform());
  GameObject* sparkle = GameObject::Create("Sparkle");
  key->keyParticle.Reset(sparkle->AddComponent<ParticleSystem>());
  key->toggleYPosition = 0.5f;
  Respawner* respawner = MakeRespawner();
  Step();

  Enter(key);
  EXPECT_TRUE(key->toggle);
  EXPECT_FALSE(sparkle->activeSelf());
  // The plate rests at y = 0.1 and toggleYPosition is 0.5, so the raised height is 0.6.
  EXPECT_NEAR(plate->transform()->position().y, 0.6f, 1e-5f);
  EXPECT_FALSE(ColliderOf(key)->enabled());
  Park();
  Enter(key);
  EXPECT_NEAR(plate->transform()->position().y, 0.6f, 1e-5f) << "taken once per reset";
  Park();

  respawner->Respawn();
  EXPECT_FALSE(key->toggle);
  EXPECT_NEAR(plate->transform()->position().y, 0.6f, 1e-5f) << "the key floor does not move its plate back";
  // If each take added to the plate's current height, the first would give 1.1 and the next 1.6.
  // Repeating take and respawn shows that the target is always worked out from the rest height.
  for (int take = 0; take < 3; ++take) {
    Enter(key);
    EXPECT_NEAR(plate->transform()->position().y, 0.6f, 1e-5f) << "raised from its rest position, never higher";
    Park();
    respawner->Respawn();
  }
  Enter(key);
  EXPECT_TRUE(key->toggle);
  respawner->StopObjects();
  EXPECT_FALSE(ColliderOf(key)->enabled());
}

TEST_F(FloorTest, ObjectSwitchFloorAppliesItsListsAndTheResetUndoesThem) {
  for (const bool switchOff : {true, false}) {
    SCOPED_TRACE(testing::Message() << "switchOff " << switchOff);
    auto* floor = MakeFloor<ObjectActiveFloor>("Switcher", {0, 0, 0});
    floor->startSwitchState = true;
    floor->switchOff = switchOff;
    GameObject* bridge = GameObject::Create("Bridge");
    // The bridge starts inactive and the wall active, so each list has a visible change to make,
    // and the reset has one to undo.
    bridge->SetActive(false);
    GameObject* wall = GameObject::Create("Wall");
    floor->activeObjects = {Ref<GameObject>(bridge)};
    floor->deactiveObjects = {Ref<GameObject>(wall)};
    Respawner* respawner = MakeRespawner();
    Step();

    Enter(floor);
    EXPECT_TRUE(bridge->activeSelf());
    EXPECT_FALSE(wall->activeSelf());
    EXPECT_EQ(floor->mSwitch, !switchOff);
    EXPECT_EQ(ColliderOf(floor)->enabled(), !switchOff);
    Park();
    // The bridge is put back to inactive by hand, so its state after the second entry tells
    // whether the lists were applied again. With switchOff the floor turned itself and its volume
    // off at the first entry, and the bridge stays inactive.
    bridge->SetActive(false);
    Enter(floor);
    EXPECT_EQ(bridge->activeSelf(), !switchOff) << "without switchOff every entry applies again";
    Park();

    respawner->Respawn();
    EXPECT_FALSE(bridge->activeSelf());
    EXPECT_TRUE(wall->activeSelf());
    // The reset restores the volume in both cases but not the switch: with switchOff set, the
    // volume is enabled again while mSwitch is still false.
    EXPECT_TRUE(ColliderOf(floor)->enabled());
    EXPECT_EQ(floor->mSwitch, !switchOff) << "no resetSwitch: the switch stays where the floor left it";
    respawner->StopObjects();
    EXPECT_FALSE(ColliderOf(floor)->enabled());
    Destroy(section);
    // The bridge and wall are not children of the section, so they have to be destroyed
    // separately.
    Destroy(bridge);
    Destroy(wall);
    section = GameObject::Create("Section");
    Step();
  }
}

// Plain pointers to the parts of one portal, valid until the test destroys those objects. The
// blink pointer stays null when the portal is made without its effect.
struct Portal {
  TeleportFloor* floor;
  ParticleSystem* portalEffect;
  GameObject* blink;  // the pooled effect's template
  AudioSource* sound;
};

class TeleportTest : public FloorTest {
 protected:
  Portal MakePortal(bool withBlink) {
    Portal p{};
    p.floor = MakeFloor<TeleportFloor>("Portal", {0, 0, 0});
    p.floor->startSwitchState = true;
    GameObject* exit = GameObject::Create("Exit");
    // The exit lies far outside the portal's 8-unit volume, so an arriving car does not set the
    // portal off again.
    exit->transform()->SetPosition({50, 2, 50});
    p.floor->targetTransform.Reset(exit->transform());
    GameObject* idle = GameObject::Create("PortalEffect");
    idle->transform()->SetParent(p.floor->transform());
    p.portalEffect = idle->AddComponent<ParticleSystem>();
    p.floor->portalParticle.Reset(p.portalEffect);
    if (withBlink) {
      // The pool manager is created only together with the blink effect. A portal made without one
      // therefore runs with neither an effect nor a pool.
      GameObject::Create("Pools")->AddComponent<PoolManager>();
      p.blink = GameObject::Create("Blink");
      p.blink->AddComponent<Poolable>();
      p.blink->AddComponent<ParticleSystem>()->playOnAwake = false;
      // The template is inactive and stands outside the pool object, so it is not counted among
      // the blinks the test later collects from the pool's children.
      p.blink->SetActive(false);
      p.floor->blinkEffect = PoolTemplate(p.blink);
    }
    GameObject* noise = GameObject::Create("PortalSound");
    p.sound = noise->AddComponent<AudioSource>();
    p.sound->playOnAwake = false;
    auto* sfx = noise->AddComponent<SFXObject>();
    sfx->source.Reset(p.sound);
    sfx->clips = {SoundBank::Get("audio/teleport")};
    p.floor->sfxSource.Reset(sfx);
    return p;
  }
  // Into the portal at speed.
  void Drive(Component* floor) {
    car->transform()->SetPosition(floor->transform()->position() + Vector3(0, 2, 0));
    // Unlike Enter, this leaves the car moving, so a portal that clears the velocity can be told
    // from one that keeps it.
    car->getBody()->SetVelocity({0, 0, 20});
    Step();
  }
  // A car that keeps its speed of 20 may travel 0.4 in one 0.02 s step, which still fits inside
  // the 0.5 tolerance.
  bool AtExit() { return Vec3::Distance(car->transform()->position(), {50, 2, 50}) < 0.5f; }
};

TEST_F(TeleportTest, MovesTheCarPlaysTheBlinkAndClosesAfterItsUses) {
  struct Case {
    bool initalizeVelocity, usePortalCount;
    int portalCount;
    int uses;  // of three passes
  };
  // Here a count of 0 or -3 still allows one use, unlike the rotate floor, where such counts lift
  // the limit. With usePortalCount off the count is ignored and all three passes go through.
  for (const Case c : {Case{true, true, 1, 1}, Case{false, true, 0, 1}, Case{true, true, -3, 1}, Case{true, true, 2, 2},
                       Case{false, false, 1, 3}}) {
    SCOPED_TRACE(testing::Message() << "count " << c.usePortalCount << "/" << c.portalCount);
    Portal p = MakePortal(true);
    p.floor->initalizeVelocity = c.initalizeVelocity;
    p.floor->usePortalCount = c.usePortalCount;
    p.floor->portalCount = c.portalCount;
    Respawner* respawner = MakeRespawner();
    int skips = 0;
    EventToken token = NiboCarCamera::skipFollowing().Subscribe([&skips] { ++skips; });
    Step();
    car->transform()->SetEulerAngles({0, 30, 0});

    int uses = 0;
    for (int pass = 0; pass < 3; ++pass) {
      Drive(p.floor);
      if (AtExit()) {
        ++uses;
        EXPECT_NEAR(car->transform()->eulerAngles().y, 30, 1e-3f) << "the rotation is kept";
        EXPECT_EQ(car->getBody()->velocity() == Vec3::zero, c.initalizeVelocity);
      }
      Park();
      // Park resets the rotation to identity, so the yaw of 30 is set again for the next pass to
      // check.
      car->transform()->SetEulerAngles({0, 30, 0});
    }
    EXPECT_EQ(uses, c.uses);
    EXPECT_EQ(skips, c.uses) << "the camera skips once per jump";
    // A pass takes two steps, so even three jumps fit within 0.12 s and the earlier sounds are
    // still playing. The voice count therefore equals the number of jumps.
    EXPECT_EQ(p.sound->activeVoiceCount(), c.uses);
    // Three passes exceed the largest count of 2, so a portal with usePortalCount on has always
    // closed by now.
    const bool closed = c.usePortalCount;
    EXPECT_EQ(ColliderOf(p.floor)->enabled(), !closed);
    EXPECT_EQ(p.portalEffect->isEmitting(), !closed);

    // Two blinks a jump came from the pool: one where the car went in, one at the arrival point.
    auto* pool = PoolManager::instance.get();
    ASSERT_TRUE(pool);
    std::vector<ParticleSystem*> blinks;
    for (ParticleSystem* ps : pool->GetComponentsInChildren<ParticleSystem>()) blinks.push_back(ps);
    ASSERT_EQ(blinks.size(), size_t(2 * c.uses));
    int atEntry = 0, atExit = 0;
    // The first two blinks belong to the first jump. Which of them is at the entry is not assumed,
    // so the loop counts one near each place. The entry check allows a distance of 1, while the
    // arrival blink must sit exactly on the exit.
    for (ParticleSystem* b : {blinks[0], blinks[1]}) {
      EXPECT_TRUE(b->isPlaying());
      atEntry += Vec3::Distance(b->transform()->position(), {0, 2, 0}) < 1.0f;
      atExit += Vec3::Distance(b->transform()->position(), {50, 2, 50}) < 1e-3f;
    }
    EXPECT_EQ(atEntry, 1);
    EXPECT_EQ(atExit, 1);

    respawner->Respawn();
    EXPECT_TRUE(ColliderOf(p.floor)->enabled());
    EXPECT_TRUE(p.portalEffect->isEmitting()) << "a reset reopens the portal and replays its effect";
    EXPECT_EQ(p.floor->count, 0);
    Drive(p.floor);
    EXPECT_TRUE(AtExit());
    Park();
    respawner->StopObjects();
    EXPECT_FALSE(ColliderOf(p.floor)->enabled());
    EXPECT_FALSE(p.portalEffect->isEmitting());

    // The handler refers to the local skips counter, so it has to be removed before this iteration
    // ends.
    NiboCarCamera::skipFollowing().Unsubscribe(token);
    Destroy(section);
    // The pool and the blink template are outside the section. They are destroyed here because the
    // next case creates its own pool manager and template.
    Destroy(pool->gameObject());
    Destroy(p.blink);
    section = GameObject::Create("Section");
    Step();
  }
}

TEST_F(TeleportTest, WithoutItsBlinkEffectItStillMovesCountsAndCutsTheCamera) {
  Portal p = MakePortal(false);
  p.floor->initalizeVelocity = true;
  p.floor->usePortalCount = true;
  p.floor->portalCount = 2;
  int cuts = 0;
  // The other portal test listens to NiboCarCamera's signal and this one to RaceCamera's; a jump
  // raises both. The scoped connection drops the subscription when the test ends.
  ScopedConnection cut(RaceCamera::skipFollowing(), RaceCamera::skipFollowing().Subscribe([&] { ++cuts; }));
  Step();
  for (int pass = 0; pass < 2; ++pass) {
    Drive(p.floor);
    EXPECT_TRUE(AtExit());
    EXPECT_EQ(car->getBody()->velocity(), Vec3::zero);
    Park();
  }
  EXPECT_EQ(p.floor->count, 2);
  EXPECT_EQ(cuts, 2);
  EXPECT_FALSE(ColliderOf(p.floor)->enabled()) << "closed after its two uses";
  EXPECT_FALSE(p.sound->isPlaying()) << "no effect, no effect sound";
  // This test has no Respawner, so the reset is called on the floor directly. It reopens the
  // portal and makes room for the crate's use.
  p.floor->OnReset();

  // Anything that enters is moved, not only the car; a switched-off portal moves nothing.
  GameObject* crate = GameObject::Create("Crate");
  // At y = 0.6 the crate starts inside the volume, so it does not have to fall before the entry is
  // reported.
  crate->transform()->SetPosition({0, 0.6f, 0});
  crate->AddComponent<Rigidbody>();
  crate->AddComponent<BoxCollider>();
  Step(2);
  EXPECT_GT(crate->transform()->position().x, 40);
  p.floor->OnStop();
  p.floor->SetSwitch(false);
  // Stopping the portal disabled its volume, which alone would keep the car out. Enabling it again
  // by hand leaves the switch as the one thing that can prevent the jump.
  ColliderOf(p.floor)->SetEnabled(true);
  Drive(p.floor);
  EXPECT_FALSE(AtExit());
}

}  // namespace
}  // namespace vexo
