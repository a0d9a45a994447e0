#include "app/GameSetup.h"
#include "app/GameTypes.h"

#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>

#include "engine/assets/Assets.h"
#include "engine/app/Device.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/debugdraw/ColliderDebugDraw.h"
#include "engine/input/InputTypes.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIModule.h"
#include "engine/input/InputSystem.h"
#include "game/autopilot/AutopilotInput.h"
#include "game/car/CarTypes.h"
#include "game/core/CoreTypes.h"
#include "game/course/CourseTypes.h"
#include "game/data/DataTypes.h"
#include "game/data/GameManager.h"
#include "game/data/LevelList.h"
#include "game/data/RecordChecks.h"
#include "game/race/AdvertSignals.h"
#include "game/race/RaceSummary.h"
#include "game/race/RaceTypes.h"
#include "game/services/ADManager.h"
#include "game/services/BackendManager.h"
#include "game/services/ServiceTypes.h"
#include "game/stage/LevelManager.h"
#include "game/stage/StageTypes.h"
#include "game/ui/DialogSystem.h"
#include "game/ui/GameUITypes.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/stage/StageUILink.h"
#include "game/course/SoundManager.h"
#include "game/ui/stage/StageUITypes.h"
#include "game/ui/style/UISprites.h"
#include "app/MenuSetup.h"
#include "app/MinimapShot.h"
#include "game/ui/menu/MainMenu.h"
#include "app/RunRecordingSetup.h"
#include "app/RunState.h"
#include "engine/scene/Reflect.h"
#include "engine/storage/DeviceIdentifier.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/SaveDirectoryLock.h"

namespace vexo {

namespace {
// --assets, else $VEXO_ASSETS, else ./assets, else the assets of the source tree
// the game was built from (so `./build/app/vexo` works from anywhere).
void ChooseAssetsFolder(const AppConfig& config) {
  if (!config.assetsDir.empty()) {
    AssetDatabase::SetRoot(config.assetsDir);
    return;
  }
  if (std::getenv("VEXO_ASSETS")) return;
  std::error_code ec;
  if (std::filesystem::is_directory("assets/scenes", ec)) return;
  AssetDatabase::SetRoot(VEXO_DEFAULT_ASSETS);
}

// The sounds and painted sprites the build baked beside the executable
// (tools/bake-sounds): read at start instead of made again.
void UseBakedSoundsAndSprites() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  const std::filesystem::path dir = exe.parent_path() / "baked";
  if (!std::filesystem::is_regular_file(dir / "stamp", ec)) return;
  SoundBank::UseBakedClips(dir / "audio");
  UseBakedUISprites(dir / "ui");
}

// The save database: --save-dir, else $XDG_DATA_HOME/vexo, else ~/.local/share/vexo.
void OpenSaveStore(const AppConfig& config, const std::string& backend) {
  std::filesystem::path dir = KeyValueStore::SaveDirectory(config.saveDir);
  // The store keeps a copy of the save at each start only when every record
  // in it reads and is in range.
  PlayerPrefs::SetRecordCheck(StoredRecordProblem);
  KeyValueStore& store = PlayerPrefs::Open(dir);
  Device::SetUniqueIdentifier(DeviceIdentifier(store));
  // The leaderboard service: embedded beside the save, or a vexo-backend URL.
  BackendManager::UseService(backend, dir);
}

class DialogSystemNotices final : public ServiceNotices {
 public:
  void ShowNotice(const std::string& textKey) override {
    DialogSystem::Notice(LocalizationManager::GetDynamicText(textKey));
  }
};

// The game-over screen's spanner advert: its reward reaches the screen only
// for the request the screen made, never for another requester's.
class AdvertManagerStageAdverts final : public StageUILink::Adverts {
 public:
  bool HasAdverts() const override { return ADManager::instanceExists; }
  void ShowSpannerAd(std::function<void()> onFailed) override {
    ADManager::instance->ShowSpannerAd(std::move(onFailed), [] { StageUILink::onAdEarnedReward()(); });
  }
};

// The pause screen's volume control: the mixer hears it at once, the save keeps it.
class SavedStageVolume final : public StageUILink::Volume {
 public:
  float MasterVolume() const override { return GameManager::instanceExists ? GameManager::instance->GetVolumeValue() : 0.0f; }
  void SetMasterVolume(float decibels) override {
    if (SoundManager::instanceExists) SoundManager::instance->UpdateVolumeMixer(decibels);
    if (GameManager::instanceExists) GameManager::instance->SetVolume(decibels, true);
  }
};

// The stage's finish reaches the backend client through the level manager's
// event, and the advert manager's notifications reach the race and the screens.
void ConnectServices() {
  static bool connected = false;
  if (connected) return;
  connected = true;
  LevelManager::OnSubmitScore.Subscribe([](const std::string& board, int score) {
    if (BackendManager::instanceExists) BackendManager::instance->SubmitScore(board, score);
  });
  // The run report notes when the main menu first takes input (title-to-menu time).
  MainMenu::onInteractive().Subscribe([] { Runner::Mark("menuInteractive"); });
  ADManager::OnAdOpeningEvent.Subscribe([] { AdvertSignals::onAdOpening()(); });
  ADManager::OnAdClosedEvent.Subscribe([] { AdvertSignals::onAdClosed()(); });
  ADManager::OnAdClosedEvent.Subscribe([] { StageUILink::onAdClosed()(); });
}

// A save the store could not write: the game goes on (the store tries again
// with the next save); the player is told where a dialog system is on screen,
// and the process exit code reports it (see main.cpp).
void TellThePlayerWhenSavingFails() {
  static ScopedConnection connection;
  connection = GameManager::onSaveFailed.Connect([](const std::string&) {
    if (DialogSystem::instanceExists && LocalizationManager::loadCompleted) {
      DialogSystem::Notice(LocalizationManager::GetDynamicText("saveFailedText"));
    }
  });
}

// False, with a message naming each missing service, when `services` is incomplete.
// The helper that starts the sound bank's and the sprite painters' workers;
// FinishGame waits for it, so it is done before anything it starts is torn down.
std::future<void>& BackgroundStart() {
  static std::future<void> started;
  return started;
}

bool InstallServices(const GameServices& services) {
  const std::vector<std::string> missing = MissingServices(services);
  for (const std::string& name : missing) std::cerr << "cannot start: no '" << name << "' service was provided\n";
  if (!missing.empty()) return false;
  RaceServices::Install(services.race);
  ServiceNotices::Install(services.notices);
  StageUILink::Install(services.stageScreens);
  MenuServices::Install(services.menus);
  return true;
}
}  // namespace

int LockTheSave(const AppConfig& config, const GameOptions& options) {
  // Listing the stages or checking the assets never opens the save.
  if (options.listStages || config.validateAssets) return -1;
  try {
    PlayerPrefs::LockSaveDirectory(KeyValueStore::SaveDirectory(config.saveDir));
  } catch (const SaveInUse&) {
    std::cerr << "another Vexo is using this save ('" << KeyValueStore::SaveDirectory(config.saveDir).string() << "')\n";
    return 1;
  } catch (const StorageError& e) {
    std::cerr << "cannot start: " << e.what() << "\n";
    return 1;
  }
  return -1;
}

namespace {
// Whether every save of the run reached the disk; waits for the last ones.
bool EverySaveWritten() {
  if (!PlayerPrefs::IsOpen()) return true;
  return PlayerPrefs::Flush() && !PlayerPrefs::Store().writeFailed();
}
}  // namespace

int FinishGame(int exitCode) {
  if (BackgroundStart().valid()) BackgroundStart().wait();
  if (!PlayerPrefs::IsOpen()) return ReplayExitCode(exitCode);
  // The last saves of the run are on disk before the process ends.
  const bool saved = EverySaveWritten();
  PlayerPrefs::Store().TakeWriteFailure();  // logs a failure nobody reported yet
  PlayerPrefs::Close();
  return ReplayExitCode(exitCode == 0 && !saved ? 1 : exitCode);
}


GameServices RealGameServices() {
  static DialogSystemNotices notices;
  static AdvertManagerStageAdverts adverts;
  static SavedStageVolume volume;
  GameServices services;
  services.race = {&DialogSystemRaceDialogs(), &LocalizationRaceTexts(), &PauseScreenRacePause(), &SoundManagerRaceEffects()};
  services.notices = &notices;
  services.stageScreens = {&adverts, &volume};
  services.menus = RealMenuServices();
  return services;
}

std::vector<std::string> MissingServices(const GameServices& services) {
  std::vector<std::string> names = RaceServices::Missing(services.race);
  if (!services.notices) names.emplace_back("notices");
  for (std::string& name : StageUILink::Missing(services.stageScreens)) names.push_back(std::move(name));
  for (std::string& name : MenuServices::Missing(services.menus)) names.push_back(std::move(name));
  return names;
}

int SetUpGame(Runner& runner, const GameServices& services, const GameOptions& options) {
  const AppConfig& config = runner.config();
  if (!InstallServices(services)) return 1;
  ChooseAssetsFolder(config);
  UseBakedSoundsAndSprites();
  RegisterGameTypes();
  ConnectServices();
  if (options.listStages) {
    // The catalogue's scenes in catalogue order (for scripts that play them all).
    try {
      for (const auto& level : *AssetDatabase::Load<LevelList>("data/level_list")) std::cout << level->sceneName << "\n";
    } catch (const std::exception& e) {
      std::cerr << "cannot read the stage catalogue: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  if (config.validateAssets) {
    // Layer names that scene files use.
    if (AssetDatabase::Exists("settings/layers", ".json")) LoadPhysicsSettings();
    return RunAssetValidation(std::cout) > 0 ? 1 : 0;
  }
  // Making the music and painting the sprites take longer than opening the
  // window: begun before it, the first scene finds them made rather than
  // waiting for them. Starting their two dozen workers takes milliseconds, so
  // a helper starts them while this thread goes on to open the window.
  // Headless, nothing is heard or drawn: a clip or sprite is made only when a
  // scene asks for it.
  if (!config.headless) {
    BackgroundStart() = std::async(std::launch::async, [] {
      SoundBank::MakeAllInBackground();
      PaintUISpritesInBackground();
    });
  }
  // Headless runs repeat frame for frame, scene loads included.
  SceneManager::SetFrameExactLoads(config.headless);
  BackendManager::SetAnswersNextFrame(config.headless);
  runner.AddInstaller([backend = options.backend](World&, const AppConfig& c) { OpenSaveStore(c, backend); });
  TellThePlayerWhenSavingFails();
  runner.AddInstaller([](World& world, const AppConfig& c) { InstallAudio(world, c.headless); });
  runner.AddInstaller([](World& world, const AppConfig&) {
    // An assets folder without its own layer settings keeps the engine defaults.
    if (AssetDatabase::Exists("settings/layers", ".json")) LoadPhysicsSettings();
    InstallPhysics(world);
  });
  runner.AddInstaller([](World& world, const AppConfig&) {
    InstallTweens(world);
    InstallUIRendering(world);
    InstallColliderDebugDraw(world);  // F3 shows the colliders
  });
  GameManager::carForThisRun = options.car;
  if (options.autopilot) {
    // Drives on top of whatever the window (or nothing, headless) provides.
    runner.AddInstaller([](World& world, const AppConfig& c) {
      InputSystem& input = world.GetOrAddSystem<InputSystem>(world);
      input.SetSource(std::make_unique<AutopilotInput>(input.TakeSource(), c.headless));
    });
  }
  runner.AddSummarySource(RaceSummary::Current());
  // The report says whether the run's progress was kept (the exit code says it too).
  runner.AddReportFinisher([](nlohmann::json& report) { report["saveFailed"] = !EverySaveWritten(); });
  if (!config.stateFile.empty()) AddGameRunState(runner);
  runner.SetSceneStarter(&SceneManager::LoadSceneNow);
  if (int code = UseRunRecorder(runner, options.replay); code >= 0) return code;
  if (!config.minimap.empty()) UseMinimapShot(runner);
  return -1;
}

}  // namespace vexo
