#include "game/core/PoolManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

namespace vexo {

namespace {

int InitialCapacityOf(const PoolTemplate& tmpl) {
  if (tmpl.prefab()) {
    std::unique_ptr<Poolable> authored = tmpl.prefab()->ReadRootComponent<Poolable>();
    return authored ? authored->initialPoolCapacity : 0;
  }
  GameObject* go = tmpl.object();
  Poolable* poolable = go ? go->GetComponent<Poolable>() : nullptr;
  return poolable ? poolable->initialPoolCapacity : 0;
}

}  // namespace

void PoolManager::Reflect(FieldTable<PoolManager>& t) { t.Field("poolables", &PoolManager::poolables); }

void PoolManager::Start() {
  if (!isInstance()) return;  // a second copy, destroying itself: its clones would be orphans
  std::vector<PoolTemplate::Key> listed;
  for (const PoolTemplate& tmpl : poolables) {
    if (!tmpl.valid()) continue;
    const PoolTemplate::Key key = tmpl.key();
    if (std::find(listed.begin(), listed.end(), key) != listed.end()) {
      // An authoring slip, not a reason to leave the templates after it cold.
      Log::Warning("'" + tmpl.name() + "' is listed twice in the pools of '" + gameObject()->name() +
                   "'; it is warmed once");
      continue;
    }
    listed.push_back(key);
    // A spawner may have asked for this template before our first frame.
    if (m_Pools.contains(key)) continue;
    CreatePool(tmpl);
  }
}

void PoolManager::OnDestroy() {
  Singleton<PoolManager>::OnDestroy();
  // Instances that outlive the manager see their pool expire and take the plain path.
  m_Pools.clear();
}

PoolManager::PoolType& PoolManager::CreatePool(const PoolTemplate& tmpl) {
  if (!tmpl.valid()) throw InvalidOperationError("a pool needs a template");
  if (!tmpl.RootHas<Poolable>()) throw InvalidOperationError("template '" + tmpl.name() + "' carries no Poolable");
  const PoolTemplate::Key key = tmpl.key();
  // Checked before the pool clones anything, so a refused pool leaves no orphans.
  if (m_Pools.contains(key)) throw InvalidOperationError("a pool for '" + tmpl.name() + "' already exists");
  Ref<PoolManager> self(this);
  auto pool = std::make_shared<PoolType>(
      tmpl,
      [self](const Ref<Poolable>& clone) {
        if (self && clone) self->Initialize(clone.get());
      },
      PoolType::Callback(), InitialCapacityOf(tmpl));
  PoolType& made = *pool;
  m_Pools.emplace(key, std::move(pool));
  return made;
}

Poolable* PoolManager::GetPoolable(const PoolTemplate& tmpl) {
  auto it = m_Pools.find(tmpl.key());
  if (it == m_Pools.end()) {
    CreatePool(tmpl);
    it = m_Pools.find(tmpl.key());
  }
  std::shared_ptr<PoolType> pool = it->second;
  Ref<Poolable> taken = pool->Get();
  taken->pool = pool;
  return taken.get();
}

void PoolManager::ReturnPoolable(Poolable* item) {
  std::shared_ptr<PoolType> pool = item ? item->pool.lock() : nullptr;
  if (!pool) {
    throw InvalidOperationError("Trying to return an item to a pool that does not contain it: " +
                                (item ? item->gameObject()->name() : std::string()) + ", no pool");
  }
  pool->Return(Ref<Poolable>(item));
}

void PoolManager::LazyPool(const PoolTemplate& tmpl) { CreatePool(tmpl); }

void PoolManager::Initialize(Poolable* component) { component->transform()->SetParent(transform(), false); }

PoolManager::PoolType* PoolManager::FindPool(const PoolTemplate& tmpl) const {
  if (!tmpl.valid()) return nullptr;
  auto it = m_Pools.find(tmpl.key());
  return it == m_Pools.end() ? nullptr : it->second.get();
}

}  // namespace vexo
