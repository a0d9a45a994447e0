#pragma once
// A target's health as a row of small cubes in the world, one per point,
// laid out along the bar's local x axis and centred on it. Each point lost
// bursts the highest remaining cube into debris; a reset shows them all again.
#include <vector>

#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "game/core/PoolTemplate.h"
#include "game/race/ResetObject.h"

namespace vexo {

class Targetable;

class HPCube : public Behaviour {
 public:
  static void Reflect(FieldTable<HPCube>& t) { t.Field("destructible", &HPCube::destructible); }
  // Bursts the debris template where this cube is.
  void DecreaseHealth();

  // --- authored
  PoolTemplate destructible;
};

class HealthBar3D : public ResetObject {
 public:
  static void Reflect(FieldTable<HealthBar3D>& t);

  void Start() override;
  void OnReset() override;
  void OnStop() override {}
  // OnChangeHealth handler: losses remove cubes, gains are not shown.
  void UpdateBar(int increment);

  // The local x of the first cube of `count` cubes `space` apart (cube step space + 1).
  static float FirstCubeX(int count, float space);

  // --- authored
  Ref<Targetable> targetable;
  PoolTemplate hpCubeTemplate;  // one clone per health point
  Ref<Transform> barTransform;
  float space = 0.1f;

  // --- runtime
  std::vector<Ref<HPCube>> hpCube;  // in creation order; cube 0 at the positive end
  int currentIndex = -1;            // the last cube still shown
};

}  // namespace vexo
