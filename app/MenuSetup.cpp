/*
 * Puts the scene loader, sound, backend and advert managers behind the interfaces that the menu
 * pages call. The adapters hold no state: where a call needs a live manager, it looks the instance
 * up again, so they can be installed before the managers exist. With no instance the call does
 * nothing or returns a fallback.
 */
#include "app/MenuSetup.h"

#include "game/core/SceneLoader.h"
#include "game/course/SoundManager.h"
#include "game/services/ADManager.h"
#include "game/services/BackendManager.h"

namespace vexo {

namespace {
// Use the pointer within one call and don't keep it, since the instance can be gone by the next.
BackendManager* Backend() { return BackendManager::instanceExists ? BackendManager::instance.get() : nullptr; }

class SceneLoaderMenuScenes final : public MenuScenes {
 public:
  void LoadLevelScene(const std::string& sceneName) override { SceneLoader::LoadLevelSceneOrDirectly(sceneName); }
  void SetActiveLoadingScreen(bool active) override {
    if (SceneLoader::instanceExists) SceneLoader::instance->SetActiveLoadingScreen(active);
  }
};

class SoundManagerMenuSound final : public MenuSound {
 public:
  void StopBGM() override {
    if (SoundManager::instanceExists) SoundManager::instance->StopBgm();
  }
  void PlayEffect(const std::shared_ptr<const AudioClip>& clip, float pitch) override {
    if (SoundManager::instanceExists) SoundManager::instance->Play(clip, SoundManager::Sound::Effect, pitch);
  }
  void UpdateVolumeMixer(float volume) override {
    if (SoundManager::instanceExists) SoundManager::instance->UpdateVolumeMixer(volume);
  }
};

class BackendManagerMenuBackend final : public MenuBackend {
 public:
  bool Exists() const override { return Backend() != nullptr; }
  void DoAutoLogin() override {
    if (auto* m = Backend()) m->DoAutoLogin();
  }
  // The login flags come from static getters, so they can be read with no backend instance.
  bool LoginCompleted() const override { return BackendManager::GetLoginCompleted(); }
  bool LoginSuccessed() const override { return BackendManager::GetLoginSuccessed(); }
  std::string UserName() const override { return Backend() ? Backend()->GetUserName() : std::string(); }
  std::string UserId() const override { return Backend() ? Backend()->GetUserID() : std::string(); }
  void SubmitName(const std::string& name) override {
    if (auto* m = Backend()) m->SubmitNameButton(name);
  }
  // With no backend the answer is true for whatever name is passed.
  bool SlangFiltering(const std::string& name) const override { return Backend() ? Backend()->SlangFiltering(name) : true; }
  void RequestLeaderboard(const std::string& boardName, std::function<void(const std::vector<MenuRankEntry>&)> onResult,
                          std::function<void()> onFailed) override {
    auto* m = Backend();
    if (!m) {
      // Here onFailed runs before RequestLeaderboard returns, so a page must be ready for the
      // answer before it asks.
      onFailed();
      return;
    }
    // Both lambdas hold copies of the page's callbacks, so they stay callable after this method
    // has returned. The rows are filled by position (name, id, value), so a change in
    // MenuRankEntry's field order must be matched here. The backend's error is dropped: the page
    // learns only that the request failed.
    m->RequestLeaderboard(
        boardName,
        [onResult](const std::vector<PlayerLeaderboardEntry>& entries) {
          std::vector<MenuRankEntry> rows;
          rows.reserve(entries.size());
          for (const auto& e : entries) rows.push_back({e.displayName, e.playerId, e.statValue});
          onResult(rows);
        },
        [onFailed](const BackendError&) { onFailed(); });
  }
  // Null when there is no backend, so test it before subscribing. The two advert events below are
  // static and never null.
  Event<>* OnUpdateName() override { return Backend() ? &Backend()->onUpdateName : nullptr; }
  Event<>* AdOpening() override { return &ADManager::OnAdOpeningEvent; }
  Event<>* AdClosed() override { return &ADManager::OnAdClosedEvent; }
};
}  // namespace

// The returned set points at function-local statics: each call hands out the same three objects,
// and the caller must not delete them.
MenuServices RealMenuServices() {
  static SceneLoaderMenuScenes scenes;
  static SoundManagerMenuSound sound;
  static BackendManagerMenuBackend backend;
  return {&scenes, &sound, &backend};
}

}  // namespace vexo
