#pragma once
// A headless world with a BackendManager on a chosen transport, the save store
// in memory and the notices recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/services/BackendClient.h"
#include "game/services/BackendManager.h"
#include "game/services/ServiceNotices.h"
#include "game/services/ServiceTypes.h"
#include "tests/game/services/NoticeLog.h"

namespace vexo::testing {

class BackendFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterServiceTypes();
    PlayerPrefs::Bind(&prefs);
    BackendManager::loginCompleted = false;
    BackendManager::loginSuccessed = false;
    noticeLog.textOf = [](const std::string& key) { return "text:" + key; };
    ServiceNotices::Install(&noticeLog);
  }
  void TearDown() override {
    for (auto* manager : managers) DestroyImmediate(manager->gameObject());
    managers.clear();
    world.RunFrame(1.0 / 60);
    PlayerPrefs::Bind(nullptr);
    ServiceNotices::Install(nullptr);
    BackendManager::UseTransport({});
  }

  // A manager on the transport chosen with BackendManager::UseTransport.
  BackendManager* OpenManager() {
    auto* manager = GameObject::Create("BackendManager")->AddComponent<BackendManager>();
    managers.push_back(manager);
    return manager;
  }
  // Runs frames until every request of `manager` (and those its handlers queue) is answered.
  void Settle(BackendManager* manager) {
    for (int i = 0; i < 100 && manager->client()->pending() > 0; ++i) {
      manager->client()->WaitIdle();
      world.RunFrame(1.0 / 60);
    }
    ASSERT_EQ(manager->client()->pending(), 0);
  }
  // Logs in and waits for the answer.
  void LogIn(BackendManager* manager) {
    manager->DoAutoLogin();
    Settle(manager);
  }
  std::vector<PlayerLeaderboardEntry> Board(BackendManager* manager, const std::string& board) {
    std::vector<PlayerLeaderboardEntry> rows;
    bool answered = false;
    manager->RequestLeaderboard(
        board, [&](const std::vector<PlayerLeaderboardEntry>& r) { rows = r, answered = true; },
        [&](const BackendError& e) { ADD_FAILURE() << "leaderboard failed: " << e.GenerateErrorReport(); });
    Settle(manager);
    EXPECT_TRUE(answered);
    return rows;
  }

  World world;
  KeyValueStore prefs{":memory:"};
  testing::NoticeLog noticeLog;
  std::vector<std::string>& notices = noticeLog.shown;
  std::vector<BackendManager*> managers;
};

}  // namespace vexo::testing
