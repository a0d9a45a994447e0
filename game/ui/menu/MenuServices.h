#pragma once
// What the front end's pages need from modules beside them: scene changes
// behind the loading screen, the music and effects, the backend client and
// the advert manager. The game's set-up installs the real ones and refuses to
// start while one is missing; a test installs its own. Using one that nobody
// installed throws a std::logic_error naming it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace vexo {

class AudioClip;

// One leaderboard row as the pages read it, best first.
struct MenuRankEntry {
  std::optional<std::string> displayName;  // absent for an account that never set one
  std::string playerId;
  int statValue = 0;  // the time score
};

// The scene loader.
class MenuScenes {
 public:
  virtual ~MenuScenes() = default;
  // Loads a scene asynchronously behind the loading screen.
  virtual void LoadLevelScene(const std::string& sceneName) = 0;
  virtual void SetActiveLoadingScreen(bool active) = 0;
};

// The sound service.
class MenuSound {
 public:
  virtual ~MenuSound() = default;
  virtual void StopBGM() = 0;
  virtual void PlayEffect(const std::shared_ptr<const AudioClip>& clip, float pitch) = 0;
  // The master volume in decibels, applied to the mixer (the page saves it).
  virtual void UpdateVolumeMixer(float volume) = 0;
};

// The backend client and the advert manager, as the title and the pages use
// them. Without a running client (Exists false) the pages show their offline
// state; the calls then answer empty.
class MenuBackend {
 public:
  virtual ~MenuBackend() = default;
  virtual bool Exists() const = 0;
  virtual void DoAutoLogin() = 0;
  virtual bool LoginCompleted() const = 0;
  virtual bool LoginSuccessed() const = 0;
  virtual std::string UserName() const = 0;
  virtual std::string UserId() const = 0;
  virtual void SubmitName(const std::string& name) = 0;
  // True when `name` holds a word the service refuses.
  virtual bool SlangFiltering(const std::string& name) const = 0;
  virtual void RequestLeaderboard(const std::string& boardName,
                                  std::function<void(const std::vector<MenuRankEntry>&)> onResult,
                                  std::function<void()> onFailed) = 0;
  // Raised after the display name changed; null without a client.
  virtual Event<>* OnUpdateName() = 0;
  // The advert manager's opening and closed notifications.
  virtual Event<>* AdOpening() = 0;
  virtual Event<>* AdClosed() = 0;
};

struct MenuServices {
  // Borrowed: each service must outlive its installation.
  MenuScenes* scenes = nullptr;
  MenuSound* sound = nullptr;
  MenuBackend* backend = nullptr;

  // The names of the services `services` lacks ("scenes", "sound", "backend").
  static std::vector<std::string> Missing(const MenuServices& services);
  // Replaces the installed set.
  static void Install(const MenuServices& services);
  static const MenuServices& Installed();

  static MenuScenes& Scenes();
  static MenuSound& Sound();
  static MenuBackend& Backend();
};

}  // namespace vexo
