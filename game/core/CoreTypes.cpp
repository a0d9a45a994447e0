#include "game/core/CoreTypes.h"

#include "engine/scene/Reflect.h"
#include "game/core/PoolManager.h"
#include "game/core/Poolable.h"
#include "game/core/SelfDesctruction.h"
#include "game/core/SelfDisable.h"

namespace vexo {

void RegisterCoreTypes() {
  RegisterComponent<Poolable>("Poolable");
  RegisterComponent<PoolManager>("PoolManager", PoolManager::kExecutionOrder);
  RegisterComponent<SelfDesctruction>("SelfDesctruction");
  RegisterComponent<SelfDisable>("SelfDisable");
}

}  // namespace vexo
