/*
 * Ties each core component class to the string by which scene and prefab data name it; changing a
 * string breaks the data that uses it.
 */
#include "game/core/CoreTypes.h"

#include "engine/scene/Reflect.h"
#include "game/core/PoolManager.h"
#include "game/core/Poolable.h"
#include "game/core/SceneLoader.h"
#include "game/core/SelfDesctruction.h"
#include "game/core/SelfDisable.h"
#include "game/core/TweenMove.h"
#include "game/core/UI3DMesh.h"

namespace vexo {

void RegisterCoreTypes() {
  RegisterComponent<Poolable>("Poolable");
  // The extra argument is the execution order, -1000, which puts this Start ahead of later-ordered
  // ones.
  RegisterComponent<PoolManager>("PoolManager", PoolManager::kExecutionOrder);
  RegisterComponent<SelfDesctruction>("SelfDesctruction");
  RegisterComponent<SelfDisable>("SelfDisable");
  RegisterComponent<UI3DMesh>("UI3DMesh");
  RegisterComponent<TweenMove>("TweenMove");
  RegisterComponent<SceneLoader>("SceneLoader");
}

}  // namespace vexo
