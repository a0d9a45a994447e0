#pragma once
// Services the car and the course use from modules above them (dialogs,
// texts, the pause screen, the sound service). The game's set-up installs
// the real ones before the first scene and refuses to start while one is
// missing; a test installs the fakes it needs. Using a service nobody
// installed throws a std::logic_error naming it (see RequiredService).
#include <memory>
#include <string>
#include <vector>

namespace vexo {

class AudioClip;

class RaceDialogs {
 public:
  virtual ~RaceDialogs() = default;
  virtual bool IsPopupShown() const = 0;
  virtual void HidePopup() = 0;
  // A short message with an OK button (a refusal, such as no spanner left).
  virtual void Notice(const std::string& text) { (void)text; }
};

class RaceTexts {
 public:
  virtual ~RaceTexts() = default;
  // The text for `key` in the current language.
  virtual std::string GetDynamicText(const std::string& key) const = 0;
};

class RacePause {
 public:
  virtual ~RacePause() = default;
  // Opens the pause screen (the level manager pauses the race itself).
  virtual void RaisePause() = 0;
};

class RaceEffects {
 public:
  virtual ~RaceEffects() = default;
  // A one-shot on the effect channel.
  virtual void PlayEffect(const std::shared_ptr<const AudioClip>& clip, float pitch) = 0;
};

class RaceServices {
 public:
  // Borrowed: each service must outlive its installation.
  struct Set {
    RaceDialogs* dialogs = nullptr;
    RaceTexts* texts = nullptr;
    RacePause* pause = nullptr;
    RaceEffects* effects = nullptr;
  };

  // The names of the services `set` lacks ("dialogs", "texts", "pause", "effects").
  static std::vector<std::string> Missing(const Set& set);
  // Replaces the installed set.
  static void Install(const Set& set);
  static const Set& Installed();

  static RaceDialogs& Dialogs();
  static RaceTexts& Texts();
  static RacePause& Pause();
  static RaceEffects& Effects();
};

}  // namespace vexo
