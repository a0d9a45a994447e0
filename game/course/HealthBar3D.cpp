/*
 * Start clones one cube per point of the target's maximum health and subscribes to its health
 * changes. Each loss then walks `currentIndex` down the row, bursting and hiding cubes from the
 * end. Cubes are hidden, not destroyed, so a reset can show the same ones again.
 */
#include "game/course/HealthBar3D.h"

#include <cstdlib>

#include "engine/scene/GameObject.h"
#include "game/course/Destructible.h"
#include "game/course/Targetable.h"

namespace vexo {

void HPCube::DecreaseHealth() {
  if (Destructible* debris = Destructible::Spawn(destructible, transform()->position(), transform()->rotation())) {
    debris->Bomb();
  }
}

void HealthBar3D::Reflect(FieldTable<HealthBar3D>& t) {
  t.Field("targetable", &HealthBar3D::targetable)
      .Field("hpCubeTemplate", &HealthBar3D::hpCubeTemplate)
      .Field("barTransform", &HealthBar3D::barTransform)
      .Field("space", &HealthBar3D::space);
}

float HealthBar3D::FirstCubeX(int count, float space) {
  const float step = space + 1;
  // For 5 cubes at space 0.1 the step is 1.1 and 5 / 2 gives 2, so the first cube is at 2.2 and
  // the last at -2.2.
  if (count % 2 == 1) return step * float(count / 2);
  return step * float((count - 1) / 2) + space * 0.5f;
}

void HealthBar3D::Start() {
  if (!targetable) return;
  const int n = targetable->maxHealth;
  currentIndex = n - 1;
  Ref<HealthBar3D> self(this);
  // The handler checks its Ref first, so a health change that arrives after the bar is gone does
  // nothing.
  targetable->OnChangeHealth.Subscribe(this, [self](int increment) {
    if (self) self->UpdateBar(increment);
  });
  Transform* bar = barTransform ? barTransform.get() : transform();
  const float step = space + 1;
  const float firstX = FirstCubeX(n, space);
  for (int i = 0; i < n; ++i) {
    GameObject* cube = hpCubeTemplate ? hpCubeTemplate.Instantiate() : nullptr;
    if (!cube) continue;
    cube->SetActive(true);  // a template kept switched off in the scene makes switched-off clones
    cube->transform()->SetParent(bar, true);
    cube->transform()->SetLocalPosition({firstX - float(i) * step, 0, 0});
    if (auto* hp = cube->GetComponent<HPCube>()) hpCube.emplace_back(hp);
  }
  // Counts the cubes really stored, which can be fewer than the maximum health if a clone fails or
  // carries no HPCube.
  currentIndex = int(hpCube.size()) - 1;
}

void HealthBar3D::UpdateBar(int increment) {
  if (increment > 0) return;
  // Damage beyond the remaining cubes stops at -1: a change of -3 with currentIndex 1 removes
  // cubes 1 and 0.
  for (int k = std::abs(increment); k > 0 && currentIndex >= 0; --k) {
    if (HPCube* cube = hpCube[size_t(currentIndex)].get()) {
      cube->DecreaseHealth();
      cube->gameObject()->SetActive(false);
    }
    currentIndex -= 1;
  }
}

void HealthBar3D::OnReset() {
  for (const Ref<HPCube>& cube : hpCube) {
    if (cube) cube->gameObject()->SetActive(true);
  }
  currentIndex = int(hpCube.size()) - 1;
}

}  // namespace vexo
