/*
 * Registers the stage screens' components under their names and adapts the race's pause service to
 * the pause screen. RaisePause only fires PauseScreen::OnPause, so it opens a screen that is
 * enabled at that moment and does not pause the race itself.
 */
#include "game/ui/stage/StageUITypes.h"

#include "engine/scene/Reflect.h"
#include "game/race/RaceServices.h"
#include "game/ui/stage/GameOverScreen.h"
#include "game/ui/stage/GemAnimator.h"
#include "game/ui/stage/PauseScreen.h"
#include "game/ui/stage/UIParticles.h"
#include "game/ui/stage/WinGameScreen.h"

namespace vexo {

namespace {
class PauseScreenPause final : public RacePause {
 public:
  void RaisePause() override { PauseScreen::OnPause(); }
};
}  // namespace

void RegisterStageUITypes() {
  RegisterComponent<UIParticles>("UIParticles");
  RegisterComponent<GemAnimator>("GemAnimator");
  RegisterComponent<WinGameScreen>("WinGameScreen");
  RegisterComponent<GameOverScreen>("GameOverScreen");
  RegisterComponent<PauseScreen>("PauseScreen");
  RegisterComponent<StagePauseButton>("StagePauseButton");
}

RacePause& PauseScreenRacePause() {
  // One shared instance, so the returned reference stays valid after the call.
  static PauseScreenPause pause;
  return pause;
}

}  // namespace vexo
