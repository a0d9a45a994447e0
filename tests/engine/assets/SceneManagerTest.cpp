/*
 * Follows scene changes through the three ways to ask for them: LoadSceneNow switches at once and
 * throws on failure, LoadScene waits for the end of the next frame, and LoadSceneAsync spreads the
 * work over several frames and hands back an operation to watch. The last two make progress only
 * while the world runs frames, so the tests drive RunFrame themselves. A failed load must leave
 * the active scene and the object count as they were.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/engine/assets/AssetsTestKit.h"

using namespace vexo;
using namespace vexo::assets_test;

namespace {

using SceneManagerTest = AssetsTest;

// Records the active scene's name at every Update.
class SceneProbe : public Behaviour {
 public:
  std::vector<std::string> seen;
  void Update() override { seen.push_back(SceneManager::GetActiveScene().name()); }
};

// Skips empty slots and destroyed objects, so a duplicate Keeper that removed itself is not
// counted.
int AliveKeepers(const World& world) {
  int n = 0;
  for (auto& go : world.objects()) {
    if (go && go->IsAlive() && go->GetComponent<Keeper>()) ++n;
  }
  return n;
}

// Runs frames until `op` is done (the worker needs real time); returns the frames run.
int RunUntilDone(World& world, const AsyncOperation& op, int limit = 500) {
  // The limit keeps a load that never finishes from hanging the test; callers check isDone()
  // afterwards. The short sleep gives the worker real time, which simulated frames alone do not.
  int frames = 0;
  while (!op.isDone() && frames < limit) {
    world.RunFrame(1.0 / 60);
    ++frames;
    if (!op.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return frames;
}

TEST_F(SceneManagerTest, LoadSceneChangesAtTheEndOfTheFrameAndKeepsDontDestroyOnLoad) {
  SceneManager::LoadSceneNow(world, "Level");
  Ref<Keeper> keeper = Keeper::instance;
  ASSERT_TRUE(keeper);
  // Awake moved the keeper out of Level, which is what lets it outlive the change below.
  EXPECT_EQ(keeper->gameObject()->scene(), world.dontDestroyOnLoadScene());
  Ref<GameObject> start = Named("Start");

  // Asked for before a frame: that frame's Update still runs in the old scene.
  GameObject* watcher = GameObject::Create("Watcher");
  auto* probe = watcher->AddComponent<SceneProbe>();
  // The watcher has to survive the change as well, or its record of the second frame would be
  // lost.
  DontDestroyOnLoad(watcher);
  std::vector<std::string> loaded;
  auto token = SceneManager::sceneLoaded().Subscribe([&](Scene& s) { loaded.push_back(s.name()); });
  SceneManager::LoadScene("Second");
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
  world.RunFrame(1.0 / 60);
  // The handler holds a reference to the local `loaded`, so it must go before the test ends. It
  // also keeps the later load of Level out of the list.
  SceneManager::sceneLoaded().Unsubscribe(token);
  EXPECT_EQ(probe->seen, std::vector<std::string>{"Level"});
  EXPECT_EQ(loaded, std::vector<std::string>{"Second"});
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"Level", "Second"}));

  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  // Start belonged to the old scene, so the reference to it now reads as empty.
  EXPECT_FALSE(start);
  EXPECT_NE(Named("Ground"), nullptr);
  // The survivor is the same object; the new scene's copy destroyed itself.
  EXPECT_TRUE(keeper);
  EXPECT_EQ(Keeper::instance.get(), keeper.get());
  EXPECT_EQ(AliveKeepers(world), 1);

  // Loading the first scene again: still one keeper, and the scene is fresh.
  SceneManager::LoadScene("Level");
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
  EXPECT_EQ(AliveKeepers(world), 1);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(Named("Ground"), nullptr);
  EXPECT_NE(Named("Start"), nullptr);
}

TEST_F(SceneManagerTest, UnknownOrUnsafeNamesLogOneLineAndKeepTheScene) {
  SceneManager::LoadSceneNow(world, "Level");
  const size_t before = world.objectCount();
  for (const char* name : {"Nope", "../scenes/Level", "/etc/passwd", ""}) {
    SCOPED_TRACE(name);
    LogCapture log;
    SceneManager::LoadScene(name);
    world.RunFrame(1.0 / 60);
    // Stops here on a mismatch, because the next check reads errors[0].
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find(std::string("'") + name + "'"), std::string::npos) << log.errors[0];
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
    EXPECT_EQ(world.objectCount(), before);
  }
  // The immediate form reports the same mistake by throwing instead of logging.
  EXPECT_THROW(SceneManager::LoadSceneNow(world, "Nope"), SceneError);
}

TEST_F(SceneManagerTest, LoadSceneAsyncCompletesOverSeveralFrames) {
  SceneManager::LoadSceneNow(world, "Level");
  auto op = SceneManager::LoadSceneAsync("Second");
  int completedCalls = 0;
  op->completed.Subscribe([&](AsyncOperation&) { ++completedCalls; });
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::PendingLoad(), op) << "a loading screen finds the load under way";
  world.RunFrame(1.0 / 60);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");

  // The 1 is the frame already run by hand above, after which the load was still not done. At
  // least one more must follow, hence the lower bound of 2.
  int frames = 1 + RunUntilDone(world, *op);
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::PendingLoad(), nullptr);
  EXPECT_GE(frames, 2);
  EXPECT_FALSE(op->failed());
  EXPECT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(completedCalls, 1);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
  EXPECT_EQ(AliveKeepers(world), 1);
  EXPECT_EQ(Named("Start"), nullptr);
}

TEST_F(SceneManagerTest, AllowSceneActivationHoldsTheLoadedScene) {
  SceneManager::LoadSceneNow(world, "Level");
  auto op = SceneManager::LoadSceneAsync("Second");
  op->allowSceneActivation = false;
  // Waits until loading is finished up to activation, where progress stops at 0.9. The bound of
  // 200 rounds ends the wait if that point is not reached, and the check below then fails.
  for (int i = 0; i < 200 && op->progress() < 0.9f; ++i) {
    world.RunFrame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Further frames must not let the held scene slip in.
  for (int i = 0; i < 3; ++i) world.RunFrame(1.0 / 60);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");

  // Everything is loaded by now, so a single frame is enough to switch.
  op->allowSceneActivation = true;
  world.RunFrame(1.0 / 60);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
}

TEST_F(SceneManagerTest, FailedAsyncLoadReportsAndKeepsTheScene) {
  AssetDatabase::SetRoot(FixtureRoot("broken"));
  SceneManager::LoadSceneNow(world, "Fine");
  const size_t before = world.objectCount();
  LogCapture log;
  // Three kinds of failure: an unknown field in the file, a reference whose target lacks the
  // needed component, which shows only while building, and a scene that does not exist.
  for (const char* name : {"UnknownField", "WrongKindOfRef", "Nope"}) {
    SCOPED_TRACE(name);
    // The capture spans the whole loop, so it is emptied to count one error line per load.
    log.errors.clear();
    auto op = SceneManager::LoadSceneAsync(name);
    RunUntilDone(world, *op);
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_NE(op->error().find(name), std::string::npos) << op->error();
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Fine");
    EXPECT_EQ(world.objectCount(), before);
  }
}

}  // namespace
