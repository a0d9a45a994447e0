// The drawn car on its body: the authored test car driven at full throttle
// over plain ground onto block ice (where the controller turns the car by
// hand every step), with frames of uneven length as a window has them.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSystem.h"
#include "game/car/NiboCarVisuals.h"
#include "tests/game/car/AuthoredCar.h"
#include "tests/game/car/CarFixture.h"

namespace vexo::test {
namespace {

// Some frames hold two physics steps of 0.02 s, some none.
constexpr double kUnevenFrames[] = {1.0 / 60, 1.0 / 25, 1.0 / 90, 1.0 / 33, 1.0 / 144, 1.0 / 41, 1.0 / 50};

class DrawnCar : public testing::Test {
 protected:
  void SetUp() override { RegisterAuthoredCarTypes(); }

  // A world with plain ground up to z = 40 and block ice beyond, and the car
  // at the start facing +z with the throttle held.
  struct Track {
    World world;
    NiboCarVisuals* visuals = nullptr;
    NiboCarController* car = nullptr;
  };
  std::unique_ptr<Track> MakeTrack() {
    auto track = std::make_unique<Track>();
    track->world.MakeCurrent();
    InstallPhysics(track->world);
    InstallAudio(track->world, true);
    auto ground = [](const Vector3& centre, const Vector3& size) {
      GameObject* go = GameObject::Create("Ground");
      go->transform()->SetPosition(centre);
      go->AddComponent<BoxCollider>()->SetSize(size);
      return go;
    };
    ground({0, -0.5f, -60}, {200, 1, 200});
    auto* ice = ground({0, -0.5f, 340}, {200, 1, 600})->AddComponent<NiboCarSurface>();
    ice->parameters = AssetDatabase::Load<SurfaceData>("surfaces/block_ice")->parameters;
    GameObject* root = Instantiate(*Prefab::Load("prefabs/cars/test_car"));
    track->visuals = root->GetComponent<NiboCarVisuals>();
    track->car = track->visuals->carController.get();
    track->car->transform()->SetPosition({0, 2, 0});
    track->car->setMotor(1);
    return track;
  }

  FakeRaceServices services;
};

// Each frame the model is drawn where the body is at that frame's time (its
// last step carried on by the time since), it moves from frame to frame by
// the body's speed and it faces the body's heading through a bend: it neither
// trails the body nor jumps ahead of it.
TEST_F(DrawnCar, TheModelSitsOnTheBodyEveryFrameOnPlainGroundAndOnBlockIce) {
  auto track = MakeTrack();
  World& world = track->world;
  NiboCarController* car = track->car;
  Transform* model = track->visuals->vehicleContainer.get();
  float worstOffBody = 0, worstStride = 0, worstHeading = 0;
  bool sawBlockIce = false;
  Vector3 lastDrawn = model->position();
  float lastSpeed = 0;
  for (int frame = 0; frame < 240; ++frame) {
    const double dt = kUnevenFrames[frame % std::size(kUnevenFrames)];
    // An S-bend on the plain ground, before the straight block ice.
    const bool bend = frame >= 40 && frame < 70;
    car->setSteering(bend ? (frame < 55 ? 1.0f : -1.0f) : 0.0f);
    world.RunFrame(dt);
    const Vector3 v = car->body->velocity();
    const Vector3 bodyNow = car->body->position() + v * float(world.time().fixedAccumulator);
    const Vector3 drawn = model->position();
    worstOffBody = std::max(worstOffBody, Vec3::Distance(drawn, bodyNow));
    // The stride of a frame against the mean of the speeds at its two ends,
    // at speed and out of the bend (while the velocity changes fast, pulling
    // away or turning, carrying one step's velocity on over the next is a few
    // centimetres off).
    const float speed = Vec3::Magnitude(v);
    if (lastSpeed > 30 && !bend && frame != 70) {
      const float expected = 0.5f * (speed + lastSpeed) * float(dt);
      worstStride = std::max(worstStride, std::abs(Vec3::Distance(drawn, lastDrawn) - expected));
    }
    worstHeading = std::max(worstHeading, Quat::Angle(Quat::Euler(0, Quat::ToEuler(model->rotation()).y, 0),
                                                      car->body->rotation()));
    lastDrawn = drawn;
    lastSpeed = speed;
    sawBlockIce |= car->getSurfaceType() == SurfaceType::Force;
  }
  RecordProperty("worstOffBodyMm", int(worstOffBody * 1000));
  RecordProperty("worstStrideMm", int(worstStride * 1000));
  RecordProperty("worstHeadingCentiDegrees", int(worstHeading * 100));
  EXPECT_TRUE(sawBlockIce);
  EXPECT_GT(lastSpeed, 40) << "the car reached its block-ice speed";
  EXPECT_LT(worstOffBody, 0.03f);
  EXPECT_LT(worstStride, 0.04f);
  EXPECT_LT(worstHeading, 0.1f) << "degrees";
}

// The drawn pose is never fed back into the simulation: the same game time
// gives the same path at 60 frames a second and at an uneven frame rate.
TEST_F(DrawnCar, TheFrameRateDoesNotChangeWhereTheCarDrives) {
  std::map<std::int64_t, Vector3> bodyAfterStep[2];
  for (int run = 0; run < 2; ++run) {
    auto track = MakeTrack();
    World& world = track->world;
    for (int frame = 0; world.time().fixedStepCount < 250; ++frame) {
      world.RunFrame(run == 0 ? 1.0 / 60 : kUnevenFrames[frame % std::size(kUnevenFrames)]);
      bodyAfterStep[run][world.time().fixedStepCount] = track->car->body->position();
    }
    EXPECT_GT(bodyAfterStep[run].rbegin()->second.z, 60) << "onto the block ice";
  }
  // Frames of one step each see every step; the uneven run, some of them.
  int compared = 0;
  for (const auto& [step, position] : bodyAfterStep[1]) {
    if (step > bodyAfterStep[0].rbegin()->first) break;
    const Vector3 expected = bodyAfterStep[0].at(step);
    EXPECT_LT(Vec3::Distance(position, expected), 1e-3f) << "after step " << step;
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace vexo::test
