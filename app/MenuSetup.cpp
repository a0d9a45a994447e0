#include "app/MenuSetup.h"

#include "game/course/SoundManager.h"
#include "game/services/ADManager.h"
#include "game/services/BackendManager.h"
#include "game/core/SceneLoader.h"
#include "game/ui/menu/MenuServices.h"

namespace vexo {

namespace {
BackendManager* Backend() { return BackendManager::instanceExists ? BackendManager::instance.get() : nullptr; }
}  // namespace

void ConnectMenus() {
  MenuServices s;
  s.loadLevelScene = [](const std::string& name) { SceneLoader::LoadLevelSceneOrDirectly(name); };
  s.setActiveLoadingScreen = [](bool active) {
    if (SceneLoader::instanceExists) SceneLoader::instance->SetActiveLoadingScreen(active);
  };
  s.stopBGM = [] {
    if (SoundManager::instanceExists) SoundManager::instance->StopBgm();
  };
  s.playEffect = [](const std::shared_ptr<const AudioClip>& clip, float pitch) {
    if (SoundManager::instanceExists) SoundManager::instance->Play(clip, SoundManager::Sound::Effect, pitch);
  };
  s.updateVolumeMixer = [](float volume) {
    if (SoundManager::instanceExists) SoundManager::instance->UpdateVolumeMixer(volume);
  };

  MenuBackend& b = s.backend;
  b.exists = [] { return Backend() != nullptr; };
  b.doAutoLogin = [] {
    if (auto* m = Backend()) m->DoAutoLogin();
  };
  b.loginCompleted = [] { return BackendManager::GetLoginCompleted(); };
  b.loginSuccessed = [] { return BackendManager::GetLoginSuccessed(); };
  b.userName = [] { return Backend() ? Backend()->GetUserName() : std::string(); };
  b.userId = [] { return Backend() ? Backend()->GetUserID() : std::string(); };
  b.submitName = [](const std::string& name) {
    if (auto* m = Backend()) m->SubmitNameButton(name);
  };
  b.slangFiltering = [](const std::string& name) { return Backend() ? Backend()->SlangFiltering(name) : true; };
  b.requestLeaderboard = [](const std::string& board, std::function<void(const std::vector<MenuRankEntry>&)> onResult,
                            std::function<void()> onFailed) {
    auto* m = Backend();
    if (!m) {
      onFailed();
      return;
    }
    m->RequestLeaderboard(
        board,
        [onResult](const std::vector<PlayerLeaderboardEntry>& entries) {
          std::vector<MenuRankEntry> rows;
          rows.reserve(entries.size());
          for (const auto& e : entries) rows.push_back({e.displayName, e.playerId, e.statValue});
          onResult(rows);
        },
        [onFailed](const BackendError&) { onFailed(); });
  };
  b.onUpdateName = []() -> Event<>* { return Backend() ? &Backend()->onUpdateName : nullptr; };
  b.adOpening = []() -> Event<>* { return &ADManager::OnAdOpeningEvent; };
  b.adClosed = []() -> Event<>* { return &ADManager::OnAdClosedEvent; };
  MenuServices::Install(std::move(s));
}

}  // namespace vexo
