#include "app/GameSetup.h"

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Reflect.h"

namespace vexo {

int SetUpGame(Runner& runner) {
  const AppConfig& config = runner.config();
  if (!config.assetsDir.empty()) AssetDatabase::SetRoot(config.assetsDir);
  RegisterSceneTypes();
  return -1;
}

}  // namespace vexo
