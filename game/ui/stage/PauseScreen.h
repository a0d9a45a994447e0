#pragma once
// The pause screen: opened by the driving page's pause key (OnPause), closed
// by its resume button. Also offers a retry, the way to the menu and the
// master volume.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "game/core/CanvasUI.h"

namespace vexo {

class UIParticles;

class PauseScreen : public CanvasUI {
 public:
  static void Reflect(FieldTable<PauseScreen>& t);

  // While a pause screen is active, OnPause opens it and OnPlay closes it.
  static Event<> OnPause;
  static Event<> OnPlay;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void Pause();
  // Closes the screen and resumes the race (controls and clock come back).
  void UnPause();
  // Before leaving the stage from here: time runs again.
  void ExitLevel();
  // The menu button and the retry button (the stage again).
  void GoToMenu();
  void Retry();
  // The stage from its start line, no reload; the screen closes unless refused.
  void Restart();
  // The ghost switch: shows or hides the personal best's ghost.
  void ToggleGhost();
  void OnVolumeChanged(float decibels);

  // --- authored
  Ref<UIParticles> finger;
  Ref<Button> resumeButton;
  Ref<Button> retryButton;
  Ref<Button> restartButton;
  Ref<Button> ghostButton;
  Ref<GameObject> ghostOn;   // shown while the ghost is
  Ref<GameObject> ghostOff;  // shown while it is not
  Ref<Button> menuButton;
  Ref<Slider> volumeSlider;
  std::string menuSceneName = "Main";

 private:
  void ShowGhostSwitch();
  ScopedConnection ghostConn_;
  ScopedConnection pauseConn_, playConn_, resumeConn_, retryConn_, restartConn_, menuConn_, volumeConn_;
};

// The on-screen pause button of the driving page: pauses the race and opens
// the pause screen, as the back key does.
class StagePauseButton : public Behaviour {
 public:
  static void Reflect(FieldTable<StagePauseButton>& t) { t.Field("button", &StagePauseButton::button); }
  void OnEnable() override;
  void OnDisable() override { clickConn_.Disconnect(); }
  void Press();

  // --- authored (the Button on this object when not set)
  Ref<Button> button;

 private:
  ScopedConnection clickConn_;
};

}  // namespace vexo
