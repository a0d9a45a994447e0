/*
 * Builds a world without a window and lets a test advance it by hand. PrepareCourseWorld holds the
 * setup that other fixtures can call on their own; CourseFixture adds tweens, a log sink that
 * collects errors and a pool manager. Objects from Template serve as the keys by which InPool and
 * MadeBy look up their pool in that manager. A derived fixture that overrides SetUp has to call
 * this one first.
 */
#pragma once
// A headless world for the course elements: physics, the course types and a
// pool manager; templates are switched-off objects of the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "game/car/CarTypes.h"
#include "game/core/CoreTypes.h"
#include "game/core/PoolManager.h"
#include "game/core/Poolable.h"
#include "game/course/CourseTypes.h"
#include "game/stage/StageTypes.h"

namespace vexo {

// The game's assets, types and layers, with physics and silent audio in `world`.
inline void PrepareCourseWorld(World& world) {
  AssetDatabase::SetRoot(std::string(VEXO_SOURCE_DIR) + "/assets");
  RegisterGameTypes();
  LoadPhysicsSettings();
  InstallPhysics(world);
  InstallAudio(world, true);
}

class CourseFixture : public testing::Test {
 protected:
  void SetUp() override {
    PrepareCourseWorld(world);
    InstallTweens(world);
    // The sink captures this fixture, so TearDown must put the previous one back before the
    // fixture is gone. Messages below Error are dropped.
    previousSink_ = Log::SetSink([this](Log::Level level, const std::string& m) {
      if (level == Log::Level::Error) errors.push_back(m);
    });
    GameObject* pools = GameObject::Create("Pools");
    pools->transform()->SetPosition({0, -50, 0});
    manager = pools->AddComponent<PoolManager>();
  }
  void TearDown() override { Log::SetSink(previousSink_); }

  // A switched-off template object carrying a Poolable.
  GameObject* Template(const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<Poolable>()->initialPoolCapacity = 2;
    go->SetActive(false);
    return go;
  }
  // Returns -1 when no pool exists yet, which keeps that case apart from 0, a pool with nothing
  // left in it.
  int InPool(GameObject* tmpl) {
    PoolManager::PoolType* pool = manager->FindPool(PoolTemplate(tmpl));
    return pool ? int(pool->available().size()) : -1;
  }
  int MadeBy(GameObject* tmpl) {
    PoolManager::PoolType* pool = manager->FindPool(PoolTemplate(tmpl));
    return pool ? int(pool->all().size()) : 0;
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) world.RunFrame(dt);
  }
  // Adding 0.5 rounds to the nearest frame: 1.5 s gives 75.5, cut to 75. Without it a quotient of
  // 74.999 would lose a frame.
  void Seconds(float s) { Frame(int(s / float(dt) + 0.5f)); }

  World world;
  double dt = 0.02;
  PoolManager* manager = nullptr;
  std::vector<std::string> errors;

 private:
  Log::Sink previousSink_;
};

}  // namespace vexo
