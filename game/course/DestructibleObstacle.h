#pragma once
// A shootable obstacle that bursts into debris when its Targetable dies.
#include "engine/scene/Reflect.h"
#include "game/core/PoolTemplate.h"

namespace vexo {

class Targetable;

class DestructibleObstacle : public Behaviour {
 public:
  static void Reflect(FieldTable<DestructibleObstacle>& t);

  void Awake() override;
  void OnDestroy() override;
  void DestroyObstacle();

  // --- authored
  PoolTemplate destructible;  // the Destructible it bursts into
  float destructibleScale = 1;

  // --- runtime
  Ref<Targetable> targetable;

 private:
  EventToken diedToken_ = 0;
};

}  // namespace vexo
