#include "game/stage/StageTypes.h"

#include "game/core/TweenMove.h"

#include "engine/scene/Reflect.h"
#include "game/stage/LevelManager.h"
#include "game/race/RaceTypes.h"
#include "game/stage/SavePointManager.h"
#include "game/stage/SceneLoader.h"
#include "game/stage/Spanner.h"
#include "game/stage/Timer.h"

namespace vexo {

void RegisterStageTypes() {
  RegisterRaceTypes();  // stage scenes hold the course reset components
  RegisterComponent<TweenMove>("TweenMove");  // and the wallet panel's mover
  RegisterComponent<LevelManager>("LevelManager");
  RegisterComponent<SceneLoader>("SceneLoader");
  RegisterComponent<Timer>("Timer");
  RegisterComponent<DisplayLapTime>("DisplayLapTime");
  RegisterComponent<SavePointManager>("SavePointManager");
  RegisterComponent<SavePoint>("SavePoint");
  RegisterComponent<EndPoint>("EndPoint");
  RegisterComponent<BlueCube>("BlueCube");
  RegisterComponent<Spanner>("Spanner");
  RegisterComponent<Gem>("Gem");
  RegisterComponent<CurrencyInGame>("CurrencyInGame");
}

}  // namespace vexo
