// bench_car [--json FILE] [--steps N]: the cost of one car physics step
// (NiboCarController::FixedUpdate: the sphere probe, four rays and the
// velocity update) in a stage-sized world: the test track, 2,000 static
// boxes, 60 trigger volumes and 30 kinematic movers. Writes car_step_us.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "game/car/CarTypes.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarVisuals.h"

using namespace vexo;

int main(int argc, char** argv) {
  std::string jsonPath;
  int steps = 3000;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--json") && i + 1 < argc) jsonPath = argv[++i];
    if (!std::strcmp(argv[i], "--steps") && i + 1 < argc) steps = std::max(100, std::atoi(argv[++i]));
  }
  AssetDatabase::SetRoot(VEXO_ASSETS_DIR);
  World world;
  RegisterSceneTypes();
  RegisterPhysicsTypes();
  RegisterRenderTypes();
  RegisterAudioTypes();
  RegisterAssetsTypes();
  RegisterCarTypes();
  LoadPhysicsSettings();
  InstallPhysics(world);
  InstallAudio(world, true);
  SceneManager::LoadSceneNow(world, "CarTestTrack");

  RandomSource rng(42);
  for (int i = 0; i < 2000; ++i) {
    GameObject* go = GameObject::Create("Static");
    go->transform()->SetPosition({rng.Range(-600.f, 600.f), rng.Range(-20.f, 20.f), rng.Range(200.f, 900.f)});
    go->AddComponent<BoxCollider>()->SetSize({rng.Range(1.f, 8.f), rng.Range(1.f, 8.f), rng.Range(1.f, 8.f)});
  }
  for (int i = 0; i < 60; ++i) {
    GameObject* go = GameObject::Create("Trigger");
    go->transform()->SetPosition({rng.Range(-70.f, 70.f), 1, rng.Range(-40.f, 40.f)});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({4, 4, 4});
    box->SetIsTrigger(true);
  }
  for (int i = 0; i < 30; ++i) {
    GameObject* go = GameObject::Create("Mover");
    go->transform()->SetPosition({rng.Range(-600.f, 600.f), 5, rng.Range(-900.f, -200.f)});
    go->AddComponent<BoxCollider>()->SetSize({4, 1, 4});
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
  }

  auto* visuals = GameObject::Find("Car")->GetComponent<NiboCarVisuals>();
  NiboCarController* car = visuals->carController.get();
  world.RunFrame(0.02);
  // The world's own tick is switched off so that only the measured call steps the car.
  car->SetEnabled(false);
  car->setMotor(1);

  std::vector<double> samples;
  samples.reserve(size_t(steps));
  for (int i = 0; i < steps; ++i) {
    car->setSteering(std::sin(i * 0.01f) > 0 ? 0.3f : -0.3f);
    const auto t0 = std::chrono::steady_clock::now();
    car->FixedUpdate();
    const auto t1 = std::chrono::steady_clock::now();
    samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    car->Update();
    world.RunFrame(0.02);
    // Keep it on the track: back to the start every few seconds.
    if (i % 200 == 199) {
      car->transform()->SetPositionAndRotation({-60, 2, -50}, Quat::Euler(0, 90, 0));
      car->clearVelocity();
    }
  }
  std::sort(samples.begin(), samples.end());
  const double median = samples[samples.size() / 2];
  const double p90 = samples[samples.size() * 9 / 10];
  std::printf("car_step_us median %.2f  p90 %.2f  (%d steps)\n", median, p90, steps);
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath);
    out << "{\"car_step_us\": " << median << "}\n";
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", jsonPath.c_str());
      return 1;
    }
  }
  return 0;
}
