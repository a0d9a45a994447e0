#include "game/core/Poolable.h"

#include <algorithm>

#include "engine/scene/Reflect.h"
#include "game/core/PoolManager.h"

namespace vexo {

void Poolable::Reflect(FieldTable<Poolable>& t) { t.Field("initialPoolCapacity", &Poolable::initialPoolCapacity); }

GameObject* Poolable::TryGetPoolable(const PoolTemplate& tmpl) {
  if (tmpl.RootHas<Poolable>() && PoolManager::instanceExists) return PoolManager::instance->GetPoolable(tmpl)->gameObject();
  return tmpl.Instantiate();
}

void Poolable::TryPool(GameObject* object, bool destroyObject) {
  // An object already on its way out must not go back into a pool, where the
  // next take would hand it out just before it vanishes.
  if (!object || !object->IsAlive() || object->isDestroyQueued()) return;
  Poolable* poolable = object->GetComponent<Poolable>();
  std::shared_ptr<AutoComponentTemplatePool<Poolable>> owner = poolable ? poolable->pool.lock() : nullptr;
  if (owner && PoolManager::instanceExists) {
    // Two parts of one hit (a damager and a hit effect) may each give the
    // same projectile back; the second finds it home already.
    const auto& home = owner->available();
    if (std::find(home.begin(), home.end(), poolable) != home.end()) return;
    poolable->Repool();
  } else if (destroyObject) {
    Destroy(object);
  } else {
    object->SetActive(false);
  }
}

void Poolable::Repool() {
  std::shared_ptr<AutoComponentTemplatePool<Poolable>> owner = pool.lock();
  if (!owner || !PoolManager::instanceExists) {
    throw InvalidOperationError("'" + gameObject()->name() + "' has no pool to go back to");
  }
  transform()->SetParent(PoolManager::instance->transform(), false);
  owner->Return(Ref<Poolable>(this));
}

}  // namespace vexo
