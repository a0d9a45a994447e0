#pragma once
// What the front end's pages need from modules beside it: scene changes
// behind the loading screen, the music and effects, the backend client and
// the advert manager. The game's set-up installs the real ones before the first
// scene; a test installs its own. Each is optional in the way the pages use
// them ("when the scene loader exists", "when the sound service exists"),
// so a service that is not installed simply does nothing.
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

// The backend client and the advert manager, as the title and the pages use them.
struct MenuBackend {
  std::function<bool()> exists;
  std::function<void()> doAutoLogin;
  std::function<bool()> loginCompleted;
  std::function<bool()> loginSuccessed;
  std::function<std::string()> userName;
  std::function<std::string()> userId;
  std::function<void(const std::string&)> submitName;
  std::function<bool(const std::string&)> slangFiltering;
  std::function<void(const std::string& boardName, std::function<void(const std::vector<MenuRankEntry>&)> onResult,
                     std::function<void()> onFailed)>
      requestLeaderboard;
  // Raised after the display name changed (the backend client's onUpdateName).
  std::function<Event<>*()> onUpdateName;
  // The advert manager's opening and closed notifications (null without one).
  std::function<Event<>*()> adOpening;
  std::function<Event<>*()> adClosed;

  bool Exists() const { return exists && exists(); }
};

struct MenuServices {
  // Loads a scene asynchronously behind the loading screen (the scene loader).
  std::function<void(const std::string& sceneName)> loadLevelScene;
  std::function<void(bool active)> setActiveLoadingScreen;
  // The sound service: stop the background music, play a one-shot, set the master volume.
  std::function<void()> stopBGM;
  std::function<void(const std::shared_ptr<const AudioClip>& clip, float pitch)> playEffect;
  std::function<void(float volume)> updateVolumeMixer;
  MenuBackend backend;

  static void Install(MenuServices services);
  static const MenuServices& Get();
};

}  // namespace vexo
