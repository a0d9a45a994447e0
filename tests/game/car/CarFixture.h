#pragma once
// A headless world with real physics and a car built like the test car
// prefab: root (explosive body) > sphere (body, sphere, bounds box,
// controller), model, and three loose parts.
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "game/car/CarTypes.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarExplosiveBody.h"
#include "game/car/NiboCarSurface.h"
#include "game/race/RaceHost.h"
#include "tests/game/race/FakeRaceServices.h"

namespace vexo::test {

// Stands in for the level manager: only its game state matters to the car.
class StageStub : public Behaviour, public RaceHost {
 public:
  GameState state = GameState::Play;
  int startRaceCalls = 0;
  int pauseCalls = 0;
  int restartCalls = 0;
  void Awake() override { RaceHost::Register(this, this); }
  void OnDestroy() override { RaceHost::Unregister(this); }
  GameState CurrentGameState() const override { return state; }
  void StartRace() override {
    ++startRaceCalls;
    state = GameState::Play;
  }
  void PauseRace() override {
    ++pauseCalls;
    state = GameState::Pause;
  }
  // The stage screens' side of the host; no car test uses it.
  void UnPause(bool) override {}
  void SetTimeScale(float) override {}
  void RestartGame() override {}
  bool RestartFromStart() override {
    ++restartCalls;
    return true;
  }
  void ExitLevel() override {}
};

struct TestCar {
  GameObject* root = nullptr;
  GameObject* sphere = nullptr;
  GameObject* model = nullptr;
  GameObject* parts = nullptr;
  NiboCarController* controller = nullptr;
  NiboCarExplosiveBody* explosive = nullptr;
  Rigidbody* body = nullptr;
};

class CarWorldTest : public testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  void SetUp() override {
    RegisterSceneTypes();
    RegisterPhysicsTypes();
    RegisterCarTypes();
    InstallPhysics(world);
  }

  // A static box whose top face is at y = `top` (tilted by `pitch` degrees about x).
  GameObject* MakeGround(const std::string& name, const Vector3& center, const Vector3& size, float pitch = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPositionAndRotation(center, Quat::Euler(pitch, 0, 0));
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
  }
  GameObject* MakeFloor(float top = 0) { return MakeGround("Floor", {0, top - 0.5f, 0}, {400, 1, 400}); }

  NiboCarSurface* AddSurface(GameObject* go, SurfaceType type) {
    auto* s = go->AddComponent<NiboCarSurface>();
    s->parameters.surfaceType = type;
    return s;
  }

  TestCar MakeCar(const Vector3& position = {0, 2, 0}, float yaw = 0) {
    TestCar car;
    car.root = GameObject::Create("Car");
    car.explosive = car.root->AddComponent<NiboCarExplosiveBody>();

    car.sphere = GameObject::Create("Sphere");
    car.sphere->SetTag("Player");
    car.sphere->transform()->SetParent(car.root->transform());
    car.sphere->transform()->SetPositionAndRotation(position, Quat::Euler(0, yaw, 0));
    car.body = car.sphere->AddComponent<Rigidbody>();
    car.body->SetUseGravity(false);
    car.body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    car.sphere->AddComponent<SphereCollider>()->SetRadius(2);
    car.sphere->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4});
    car.controller = car.sphere->AddComponent<NiboCarController>();

    car.model = GameObject::Create("Model");
    car.model->transform()->SetParent(car.root->transform());

    car.parts = GameObject::Create("Parts");
    car.parts->transform()->SetParent(car.root->transform());
    for (int i = 0; i < 3; ++i) {
      GameObject* part = GameObject::Create("Part" + std::to_string(i));
      part->transform()->SetParent(car.parts->transform());
      part->transform()->SetLocalPosition({float(i) - 1, 0.5f, 0});
      part->AddComponent<Rigidbody>();
      part->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    }
    car.explosive->carController.Reset(car.controller);
    car.explosive->visuals.Reset(car.model);
    car.explosive->partsContainer.Reset(car.parts);
    return car;
  }

  // One frame of exactly one physics step.
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) world.RunFrame(kDt);
  }

  // Installed for the test's whole life (declared before the world, so it outlives it).
  FakeRaceServices services;
  World world;
};

}  // namespace vexo::test
