// Whole-car runs: the authored test car prefab on the authored test track,
// driven by scripted keys through the keyboard input.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/assets/Assets.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSource.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "game/car/ContactDestroyer.h"
#include "game/car/EngineAudio.h"
#include "game/car/NiboCarMobileInput.h"
#include "game/car/NiboCarVisuals.h"
#include "game/data/NiboCarDataSet.h"
#include "tests/game/car/AuthoredCar.h"
#include "tests/game/car/CarFixture.h"

namespace vexo::test {
namespace {

// Makes one car from the prefab, checks the references between its components, then clones that
// live car. The asserts stop the test where a later line would read through a null pointer.
TEST(TestCarPrefab, EveryReferenceIsSet) {
  World world;
  RegisterAuthoredCarTypes();
  InstallPhysics(world);
  InstallAudio(world, true);
  auto prefab = Prefab::Load("prefabs/cars/test_car");
  GameObject* root = Instantiate(*prefab);
  auto* visuals = root->GetComponent<NiboCarVisuals>();
  auto* explosive = root->GetComponent<NiboCarExplosiveBody>();
  ASSERT_TRUE(visuals && explosive);
  EXPECT_TRUE(visuals->carController && visuals->vehicleContainer && visuals->firePoint);
  EXPECT_EQ(visuals->wheelsFront.size(), 2u);
  EXPECT_EQ(visuals->wheelsBack.size(), 2u);
  for (auto* p : {&visuals->particlesSideFriction, &visuals->particlesSideCollision, &visuals->particlesLanding,
                  &visuals->particlesDrifting, &visuals->particlesBoost, &visuals->particlesInivisble}) {
    EXPECT_TRUE(*p);
  }
  EXPECT_EQ(explosive->carController, visuals->carController);
  EXPECT_TRUE(explosive->visuals && explosive->partsContainer);
  auto* sound = root->GetComponentInChildren<EngineAudio>();
  ASSERT_TRUE(sound);
  EXPECT_TRUE(sound->idleSound && sound->runningSoundSnow && sound->runningSoundIce && sound->drift &&
              sound->explosion);
  EXPECT_EQ(sound->car.get(), visuals);
  NiboCarController* car = visuals->carController.get();
  EXPECT_TRUE(car->CompareTag("Player"));
  EXPECT_TRUE(car->body && car->sphereCollider);
  // One frame lets the explosive body start up: the checks below expect its three loose parts
  // collected and their container hidden until an explosion.
  world.RunFrame(0.02);
  EXPECT_EQ(explosive->carParts.size(), 3u);
  EXPECT_FALSE(explosive->partsContainer->activeSelf());

  // A clone keeps every reference inside its own tree.
  GameObject* clone = Instantiate(root);
  // The clone is made from the live car and not from the prefab, so a reference copied as it
  // stands would still point into the first car's tree.
  auto* cloneVisuals = clone->GetComponent<NiboCarVisuals>();
  EXPECT_TRUE(cloneVisuals->carController->transform()->IsChildOf(clone->transform()));
}

// What one lap leaves behind for comparison. The three flags at the end latch: a single frame is
// enough to set them and they stay set.
struct LapResult {
  bool finished = false;
  bool exploded = false;
  int frames = 0;
  Vector3 position{0};
  float speed = 0;
  bool sawIce = false, sawBlockIce = false, leftTheGround = false;
};

// Drives one lap of the test track: hold the throttle, steer for the next
// corner with the arrow keys. Everything is fixed: frame time, keys, seed.
LapResult DriveLap() {
  // The world is local, so each call loads the track afresh and nothing in one lap's world carries
  // over to the next.
  World world;
  RegisterAuthoredCarTypes();
  auto& inputSystem = world.AddSystem(std::make_unique<InputSystem>(world));
  auto script = std::make_unique<ScriptedInput>();
  // The raw pointer is taken before the script is moved into the input system, because the loop
  // below still presses keys through it.
  ScriptedInput* keys = script.get();
  inputSystem.SetSource(std::move(script));
  InstallPhysics(world);
  InstallAudio(world, true);
  SceneManager::LoadSceneNow(world, "CarTestTrack");

  auto* visuals = GameObject::Find("Car")->GetComponent<NiboCarVisuals>();
  NiboCarController* car = visuals->carController.get();
  auto* driver = GameObject::Create("Keys")->AddComponent<NiboCarStandardInput>();
  driver->carController.Reset(car);
  auto* killer = GameObject::Create("KillHeight")->AddComponent<ContactDestroyer>();
  killer->carController.Reset(car);
  // A car that drops below -5 blows up, which ends the driving loop at once instead of letting it
  // fall until the frame limit.
  killer->yDestroyPoint = -5;
  auto* explosive = visuals->GetComponent<NiboCarExplosiveBody>();
  LapResult result;
  explosive->OnExplode.Subscribe([&] { result.exploded = true; });

  const Vector3 corners[] = {{75, 0, -45}, {75, 0, 45}, {-75, 0, 45}, {-75, 0, -45}, {0, 0, -50}};
  size_t next = 0;
  keys->Press(KeyCode::UpArrow);
  // At most 3600 passes, one minute of game time; a car that gets stuck leaves the loop with
  // finished still false.
  for (int frame = 0; frame < 60 * 60 && !result.exploded; ++frame) {
    const Vector3 p = car->transform()->position();
    Vector3 to = corners[next] - p;
    to.y = 0;
    // The four corners count as reached from 14 units away, so the car turns in early. The fifth
    // point is the finish and needs 6.
    if (Vec3::Magnitude(to) < (next == 4 ? 6.0f : 14.0f)) {
      if (++next == std::size(corners)) {
        result.finished = true;
        result.frames = frame;
        break;
      }
      // Aims at the new corner before another frame runs. This pass still advances the counter, so
      // the recorded lap is four higher than the number of frames run.
      continue;
    }
    const float angle = Vec3::SignedAngle(car->transform()->forward(), to, Vec3::up);
    // Both keys are let go first, so a corner within 4 degrees of straight ahead leaves neither
    // pressed. An angle of 10 means the corner lies to the right and presses the right arrow.
    keys->Release(KeyCode::LeftArrow);
    keys->Release(KeyCode::RightArrow);
    if (angle > 4) keys->Press(KeyCode::RightArrow);
    if (angle < -4) keys->Press(KeyCode::LeftArrow);
    world.RunFrame(1.0 / 60);
    result.sawIce |= car->isGrounded() && car->getSurfaceType() == SurfaceType::Ice;
    result.sawBlockIce |= car->isGrounded() && car->getSurfaceType() == SurfaceType::Force;
    // The position was read before this frame. Only the stretch from x = 25 to 40 counts, so a hop
    // elsewhere on the track does not pass for the jump off the ramp.
    result.leftTheGround |= !car->isGrounded() && p.x > 25 && p.x < 40;
  }
  result.position = car->transform()->position();
  result.speed = car->forwardVelocity;
  return result;
}

TEST(CarLap, ScriptedLapOfTheTestTrackIsRepeatable) {
  const LapResult first = DriveLap();
  EXPECT_TRUE(first.finished);
  EXPECT_FALSE(first.exploded);
  EXPECT_TRUE(first.sawIce);
  EXPECT_TRUE(first.sawBlockIce);
  EXPECT_TRUE(first.leftTheGround);  // the ramp throws the car
  RecordProperty("lapFrames", first.frames);
  const LapResult second = DriveLap();
  EXPECT_EQ(first.frames, second.frames);
  // Compared as bytes, since a tolerance would hide a small drift between the two laps.
  EXPECT_EQ(std::memcmp(&first.position, &second.position, sizeof(Vector3)), 0);
  EXPECT_EQ(std::memcmp(&first.speed, &second.speed, sizeof(float)), 0);
}

}  // namespace
}  // namespace vexo::test
