#pragma once
// Shared set-up for the wallet and stage tests: a world with a save store in
// memory, a game manager reading the real catalogue, and a wall clock the test moves.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/data/DataTypes.h"
#include "game/data/GameManager.h"
#include "game/wallet/WallClock.h"
#include "game/wallet/WalletTypes.h"

namespace vexo::testing_wallet {

// The local time the tests start at (a fixed day, so runs repeat).
inline LocalDateTime StartTime() { return WallClock::Make(2026, 12, 23, 14, 5, 9); }

class WalletFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetDatabase::SetRoot(VEXO_SOURCE_DIR "/assets");
    RegisterDataTypes();
    RegisterWalletTypes();
    PlayerPrefs::Bind(&store);
    now = StartTime();
    WallClock::SetSource([this] { return now; });
  }
  void TearDown() override {
    WallClock::SetSource(nullptr);
    PlayerPrefs::Bind(nullptr);
  }

  // A game manager on an object that survives scene changes; `before` runs
  // before it loads (to put records into the store).
  GameManager* MakeGameManager() {
    world.SuspendActivation();
    GameObject* go = GameObject::Create("GameManager");
    auto* gm = go->AddComponent<GameManager>();
    gm->levelList = AssetDatabase::Load<LevelList>("data/level_list");
    gm->carList = carList;
    world.ResumeActivation();
    world.ActivateTree(go);
    return gm;
  }

  // Runs frames of real time, moving the wall clock with them.
  void Step(double seconds, double frame = 1.0 / 60) {
    const int frames = int(seconds / frame + 0.5);
    for (int i = 0; i < frames; ++i) {
      now += std::chrono::milliseconds(std::llround(frame * 1000));
      world.RunFrame(frame);
    }
  }

  KeyValueStore store{":memory:"};
  World world;
  LocalDateTime now;
  std::shared_ptr<const NiboCarList> carList;
};

}  // namespace vexo::testing_wallet
