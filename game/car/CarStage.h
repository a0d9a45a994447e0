#pragma once
// What the car needs from the stage's level manager, without depending on the
// stage module (which depends on the car). The level manager registers itself
// with CarStage::SetHost in Awake and clears it in OnDestroy; without a host
// the car behaves as outside a stage.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "game/stage/GameState.h"

namespace vexo {

class AudioClip;

class CarStageHost {
 public:
  virtual ~CarStageHost() = default;
  virtual GameState CurrentGameState() const = 0;
  // The first pedal or skill touch of a run.
  virtual void StartRace() = 0;
  // The back or pause key during Intro or Play.
  virtual void PauseRace() = 0;
};

namespace CarStage {
// `owner` is the component behind `host`; the host is forgotten once it is destroyed.
void SetHost(Component* owner, CarStageHost* host);
void ClearHost(const Component* owner);
// Null when no live level manager has registered.
CarStageHost* Host();
// True without a host, else whether the stage is in `Play`.
bool RaceRunningOrNoStage();

// Services of modules above the car (dialogs, pause screen, sound service,
// texts), installed by those modules at start-up; an empty one does nothing.
struct Services {
  std::function<bool()> isPopupShown;  // DialogSystem::DisplayingPopup
  std::function<void()> hidePopup;     // DialogSystem::HideNotice
  std::function<void()> raisePause;    // the pause screen's OnPause
  // SoundManager's Play(clip, effect channel, pitch).
  std::function<void(const std::shared_ptr<const AudioClip>&, float pitch)> playEffect;
  std::function<std::string(const std::string& key)> dynamicText;  // LocalizationManager::GetDynamicText
};
Services& services();

// The advert service raises these when a rewarded advert opens and closes.
Event<>& onAdOpening();
Event<>& onAdClosed();
}  // namespace CarStage

}  // namespace vexo
