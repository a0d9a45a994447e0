#include "game/stage/StageTypes.h"

#include "engine/scene/Reflect.h"
#include "game/core/SceneLoader.h"
#include "game/race/RaceTypes.h"
#include "game/stage/LevelManager.h"
#include "game/stage/SavePointManager.h"
#include "game/stage/Timer.h"
#include "game/stage/TutorialManager.h"
#include "game/wallet/WalletTypes.h"

namespace vexo {

void RegisterStageTypes() {
  RegisterRaceTypes();  // stage scenes hold the course reset components
  RegisterWalletTypes();  // and the wallet with its panel
  RegisterComponent<LevelManager>("LevelManager");
  RegisterComponent<TutorialManager>("TutorialManager");
  RegisterComponent<SceneLoader>("SceneLoader");  // every stage has its loader
  RegisterComponent<Timer>("Timer");
  RegisterComponent<DisplayLapTime>("DisplayLapTime");
  RegisterComponent<SavePointManager>("SavePointManager");
  RegisterComponent<SavePoint>("SavePoint");
  RegisterComponent<EndPoint>("EndPoint");
  RegisterComponent<BlueCube>("BlueCube");
}

}  // namespace vexo
