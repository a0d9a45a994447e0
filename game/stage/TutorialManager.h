#pragma once
// The level manager of the tutorial stage: a practice course that costs no
// spanner and has no clock, rewards or results. On the game's first start it
// opens the instruction pages one second in, before the player may drive;
// the surface notice names the ground under the car; an explosion puts the
// car back at the last checkpoint one second later, without a screen.
#include "game/race/RaceTutorial.h"
#include "game/stage/LevelManager.h"

namespace vexo {

class TutorialManager : public LevelManager, public RaceTutorialHost {
 public:
  static void Reflect(FieldTable<TutorialManager>& t);

  // The car and its controls as on any stage (no cubes, no clock); on the
  // first start the pages are opened a second later.
  void FirstFrame() override;
  // Play only: no clock, no spanner, no music.
  void StartRace() override;
  // A finish ends the practice: back to the main menu, nothing scored.
  void FinishRace() override;
  // Ignored while the pages are on screen.
  void Pause() override;
  void UnPause(bool openInputUI) override;
  // The car comes back at the last checkpoint a second later, without a screen.
  void ExplodeCar() override;
  Routine LazyRestart() override;
  // Drops the pending page opening or restart.
  void ExitLevel() override;

  // --- RaceTutorialHost
  void ShowTutorial() override;
  void CloseTutorial() override;

  // --- authored
  Ref<RaceTutorialMenu> tutorialMenu;
  Ref<RaceSurfaceTip> surfaceTip;
  Ref<GameObject> buttonUI;  // the stage's own buttons
  std::string menuSceneName = "Main";
  float exitDelay = 1.5f;  // seconds between the finish line and leaving
  // --- runtime
  bool displayTutorial = false;

 private:
  // The driving controls, the surface notice and the stage's buttons together.
  void ShowStageUI(bool shown);
  void ShowSurfaceTip(bool shown);
  float startedAt_ = -1;  // game time of the first start, for the run report
};

}  // namespace vexo
