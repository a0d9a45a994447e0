// bench_car [--json FILE] [--steps N]: the cost of one car physics step
// (NiboCarController::FixedUpdate: the sphere probe, four rays and the
// velocity update) and of the whole physics step, with the car driving down
// a dense corridor: 2,000 statics (1,400 floor tiles under it, 600 wall
// blocks lining it), 60 trigger volumes it drives through and 30 kinematic
// platforms moving just above it. Writes car_step_us and car_world_step_us.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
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
  RegisterGameTypes();
  LoadPhysicsSettings();
  InstallPhysics(world);
  InstallAudio(world, true);
  SceneManager::LoadSceneNow(world, "CarTestTrack");

  // The corridor: 20 m wide, 280 m long, along +x at z = 300, away from the track.
  constexpr float kZ = 300, kLength = 280;
  for (int i = 0; i < 1400; ++i) {
    GameObject* go = GameObject::Create("Tile");
    go->transform()->SetPosition({float(i / 10) * 2 + 1, -0.5f, kZ - 9 + float(i % 10) * 2});
    go->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
  }
  for (int i = 0; i < 600; ++i) {
    const int along = i % 150, side = (i / 150) % 2, layer = i / 300;
    GameObject* go = GameObject::Create("Wall");
    go->transform()->SetPosition({float(along) * 2 - 10, 1 + float(layer) * 2, kZ + (side ? 10.2f : -10.2f)});
    go->AddComponent<BoxCollider>()->SetSize({2, 2, 0.4f});
  }
  for (int i = 0; i < 60; ++i) {
    GameObject* go = GameObject::Create("Trigger");
    go->transform()->SetPosition({float(i) * kLength / 60 + 2, 1.5f, kZ});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({3, 3, 6});
    box->SetIsTrigger(true);
  }
  std::vector<Transform*> movers;
  for (int i = 0; i < 30; ++i) {
    GameObject* go = GameObject::Create("Mover");
    go->transform()->SetPosition({float(i) * kLength / 30 + 5, 5, kZ});
    go->AddComponent<BoxCollider>()->SetSize({4, 1, 4});
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    movers.push_back(go->transform());
  }
  const Vector3 start(4, 2, kZ);

  auto* visuals = GameObject::Find("Car")->GetComponent<NiboCarVisuals>();
  NiboCarController* car = visuals->carController.get();
  car->transform()->SetPositionAndRotation(start, Quat::Euler(0, 90, 0));
  car->clearVelocity();
  world.RunFrame(0.02);
  // The world's own tick is switched off so that only the measured call steps the car.
  car->SetEnabled(false);
  car->setMotor(1);

  std::vector<double> samples, worldSamples;
  samples.reserve(size_t(steps));
  worldSamples.reserve(size_t(steps));
  float minX = 1e9f, maxX = -1e9f, maxOff = 0;
  for (int i = 0; i < steps; ++i) {
    car->setSteering(std::sin(float(i) * 0.05f) * 0.15f);
    for (int k = 0; k < 30; ++k) {
      movers[size_t(k)]->SetPosition({float(k) * kLength / 30 + 5, 4.5f + std::sin(float(i) * 0.04f + float(k)) * 0.5f, kZ});
    }
    const auto t0 = std::chrono::steady_clock::now();
    car->FixedUpdate();
    const auto t1 = std::chrono::steady_clock::now();
    samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    car->Update();
    world.RunFrame(0.02);
    const auto t2 = std::chrono::steady_clock::now();
    worldSamples.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    const Vector3 p = car->transform()->position();
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    maxOff = std::max(maxOff, std::fabs(p.z - kZ));
    // Back to the start before the corridor ends.
    if (i % 400 == 399 || p.x > kLength - 20) {
      car->transform()->SetPositionAndRotation(start, Quat::Euler(0, 90, 0));
      car->clearVelocity();
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::sort(samples.begin(), samples.end());
  const double p90 = samples[samples.size() * 9 / 10];
  const double carMedian = median(samples), worldMedian = median(worldSamples);
  std::printf("car_step_us median %.2f  p90 %.2f, world step %.2f us  (%d steps; the car covered x %.0f..%.0f, at most %.1f m off the line)\n",
              carMedian, p90, worldMedian, steps, minX, maxX, maxOff);
  if (maxOff > 9) {
    std::fprintf(stderr, "the car left the corridor: the figures are not of the dense world\n");
    return 1;
  }
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath);
    out << "{\"car_step_us\": " << carMedian << ", \"car_world_step_us\": " << worldMedian << "}\n";
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", jsonPath.c_str());
      return 1;
    }
  }
  return 0;
}
