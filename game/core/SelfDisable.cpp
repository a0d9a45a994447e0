/*
 * Each activation schedules one delayed switch-off, and OnDisable drops a pending one, so
 * reactivating starts the full delay again.
 */
#include "game/core/SelfDisable.h"

#include "engine/scene/GameObject.h"

namespace vexo {

void SelfDisable::Reflect(FieldTable<SelfDisable>& t) { t.Field("time", &SelfDisable::time); }

void SelfDisable::OnEnable() {
  Invoke([this] { TryDestroy(); }, time);
}

void SelfDisable::OnDisable() { CancelInvoke(); }

void SelfDisable::TryDestroy() { gameObject()->SetActive(false); }

}  // namespace vexo
