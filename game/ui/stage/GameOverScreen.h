#pragma once
// The game-over screen, opened after the car exploded: a retry, which costs a
// spanner at the next race start, or a rewarded advert for spanners when none
// are left.
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/race/RaceScreens.h"

namespace vexo {

class GameOverScreen : public RaceGameOverScreen {
 public:
  static void Reflect(FieldTable<GameOverScreen>& t);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Called right after the level manager activated the screen's object.
  void DisplayScreen() override;
  void ShowCause(bool fell, bool fromCheckpoint) override;
  // The advert offer shows exactly when no spanner is left (or there is no game manager).
  void UpdateScreen();
  void CanvasEnabled(bool enabled);
  // The play button: restart with a spanner left, else the spanner advert.
  void OnClicked();
  // Leaves the stage for the menu.
  void ExitLevel();
  void AdClosed();
  void EarnReward();
  void FailedShowAd();

  // --- authored
  Ref<Canvas> mCanvas;
  Ref<CanvasGroup> fade;
  Ref<Button> playButton;
  Ref<Text> adTMP;
  Ref<Text> spannerTMP;    // the spanners left, next to the play button
  Ref<Button> menuButton;  // ExitLevel
  Ref<Text> titleTMP;      // what ended the run
  Ref<Text> retryTMP;      // where the retry puts the car
  std::string blewUpKey = "carBlewUpText";
  std::string fellKey = "carFellText";
  std::string retryStartKey = "retryAtStartText";
  std::string retryCheckpointKey = "retryAtCheckpointText";
  std::string failedShowADKey = "failedShowAD";
  std::string menuSceneName = "Main";

 private:
  ScopedConnection failedConn_, closedConn_, rewardConn_, playConn_, menuConn_;
};

}  // namespace vexo
