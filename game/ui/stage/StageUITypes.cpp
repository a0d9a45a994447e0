#include "game/ui/stage/StageUITypes.h"

#include "engine/scene/Reflect.h"
#include "game/car/CarStage.h"
#include "game/ui/stage/GameOverScreen.h"
#include "game/ui/stage/GemAnimator.h"
#include "game/ui/stage/PauseScreen.h"
#include "game/ui/stage/UIParticles.h"
#include "game/ui/stage/WinGameScreen.h"

namespace vexo {

void RegisterStageUITypes() {
  RegisterComponent<UIParticles>("UIParticles");
  RegisterComponent<GemAnimator>("GemAnimator");
  RegisterComponent<WinGameScreen>("WinGameScreen");
  RegisterComponent<GameOverScreen>("GameOverScreen");
  RegisterComponent<PauseScreen>("PauseScreen");
}

void ConnectStageUI() { CarStage::services().raisePause = [] { PauseScreen::OnPause(); }; }

}  // namespace vexo
