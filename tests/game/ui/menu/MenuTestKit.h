#pragma once
// The real "Main" scene, headless at 1280 x 720, over a save store in memory
// and a stage catalogue the test chooses. The pages' neighbours (scene
// loader, sound, backend) are fakes the test owns, recording what was asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/app/Device.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIModule.h"
#include "engine/ui/UISystem.h"
#include "game/data/GameManager.h"
#include "game/wallet/Spanner.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/menu/MainMenu.h"
#include "game/ui/menu/MenuServices.h"

namespace vexo::menu_test {

inline LevelItem Stage(const std::string& id, bool tutorial = false) {
  LevelItem item;
  item.id = id;
  item.tutorial = tutorial;
  item.levelNumbering = std::stoi(id);
  item.sceneName = "Stage" + id;
  item.name.contents = {{Device::Language::English, "Stage " + id}, {Device::Language::Korean, "스테이지 " + id}};
  return item;
}

// The backend client and the advert manager as the pages see them: a player
// "Player" ("me"), names and leaderboard requests recorded, answers given by
// the test through pendingResult / pendingFailure.
class FakeBackend final : public MenuBackend {
 public:
  bool Exists() const override { return on; }
  void DoAutoLogin() override {}
  bool LoginCompleted() const override { return true; }
  bool LoginSuccessed() const override { return true; }
  std::string UserName() const override { return userName; }
  std::string UserId() const override {
    ++userIdReads;
    return userId;
  }
  void SubmitName(const std::string& name) override { submitted.push_back(name); }
  bool SlangFiltering(const std::string& name) const override {
    for (auto& w : slang) {
      if (name.find(w) != std::string::npos) return true;
    }
    return false;
  }
  void RequestLeaderboard(const std::string& board, std::function<void(const std::vector<MenuRankEntry>&)> ok,
                          std::function<void()> failed) override {
    requestedBoard = board;
    pendingResult = std::move(ok);
    pendingFailure = std::move(failed);
  }
  Event<>* OnUpdateName() override { return &onUpdateName; }
  Event<>* AdOpening() override { return nullptr; }
  Event<>* AdClosed() override { return nullptr; }

  bool on = true;
  std::string userName = "Player", userId = "me";
  mutable int userIdReads = 0;
  std::vector<std::string> submitted;
  std::vector<std::string> slang;
  std::function<void(const std::vector<MenuRankEntry>&)> pendingResult;
  std::function<void()> pendingFailure;
  std::string requestedBoard;
  Event<> onUpdateName;
};

// The scene loader and the sound service, recording what the pages asked for.
class RecordingMenuScenesAndSound final : public MenuScenes, public MenuSound {
 public:
  void LoadLevelScene(const std::string& sceneName) override { loaded.push_back(sceneName); }
  void SetActiveLoadingScreen(bool) override {}
  void StopBGM() override { ++bgmStops; }
  void PlayEffect(const std::shared_ptr<const AudioClip>&, float) override { ++effects; }
  void UpdateVolumeMixer(float) override {}

  std::vector<std::string> loaded;
  int bgmStops = 0, effects = 0;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetDatabase::SetRoot(std::filesystem::path(VEXO_SOURCE_DIR) / "assets");
    RegisterGameTypes();
    LoadPhysicsSettings();  // the layer names the car templates use
    InstallAudio(world, true);
    InstallTweens(world);
    InstallUI(world);
    world.GetOrAddSystem<UISystem>().SetScreenSize(1280, 720);
    PlayerPrefs::Bind(&store);
    Device::OverrideLanguage("en");
    InstallServices();
  }

  void TearDown() override {
    MenuServices::Install({});
    Device::OverrideLanguage("");
    PlayerPrefs::Bind(nullptr);
  }

  void InstallServices() { MenuServices::Install({&recorded, &recorded, &backend}); }

  // The game manager of the title (it survives into the menu) over `stages`.
  void MakeGameManager(std::vector<LevelItem> stages) {
    world.SuspendActivation();
    gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->levelList = std::make_shared<const LevelList>(std::move(stages));
    gm->carList = AssetDatabase::Load<NiboCarList>("data/car_list");
    world.ResumeActivation();
    world.ActivateTree(gm->gameObject());
  }

  // Loads "Main" and runs its opening (1.1 s) so the pages take input.
  void OpenMenu() {
    if (!gm) MakeGameManager({Stage("1"), Stage("2"), Stage("3")});
    SceneManager::LoadSceneNow(world, "Main");
    Run(1.2);
    menu = MainMenu::instance.get();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->interactive());
  }

  void Frame() { world.RunFrame(1.0 / 60); }
  void Run(double seconds) {
    for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) Frame();
  }
  template <typename T>
  T* Find() {
    for (GameObject* go : SceneManager::GetActiveScene().GetRootGameObjects()) {
      if (T* t = go->GetComponentInChildren<T>(true)) return t;
    }
    return nullptr;
  }
  static bool Shown(Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  static std::string NoticeText() {
    auto* n = DialogSystem::instance ? DialogSystem::instance->notice.get() : nullptr;
    return n && Shown(n) && n->content ? n->content->GetText() : std::string();
  }

  KeyValueStore store{":memory:"};
  World world;
  GameManager* gm = nullptr;
  MainMenu* menu = nullptr;
  FakeBackend backend;
  bool& backendOn = backend.on;
  RecordingMenuScenesAndSound recorded;
  std::vector<std::string>& loaded = recorded.loaded;
  int& bgmStops = recorded.bgmStops;
  int& effects = recorded.effects;
};

}  // namespace vexo::menu_test
