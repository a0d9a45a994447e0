#pragma once
// The scene's pools, one per Poolable template. Templates listed in
// `poolables` get their pools (each with the template's initialPoolCapacity
// clones) on the manager's first frame; any other template carrying a Poolable
// gets one on first demand. Pooled instances wait, switched off, under the
// manager's object.
//
// One per scene that uses pools. The manager, its pools and every instance
// they made belong to the scene and go with it on a scene change; an instance
// that outlives its pool falls back to the plain path of Poolable::TryPool.
#include <map>
#include <memory>
#include <vector>

#include "game/core/Pool.h"
#include "game/core/PoolTemplate.h"
#include "game/core/Poolable.h"
#include "game/core/Singleton.h"

namespace vexo {

class PoolManager : public Singleton<PoolManager> {
 public:
  using PoolType = AutoComponentTemplatePool<Poolable>;

  // Runs before other Starts of the same frame, so that the listed pools are
  // made before a spawner's first take.
  static constexpr int kExecutionOrder = -1000;

  static void Reflect(FieldTable<PoolManager>& t);

  void Start() override;
  void OnDestroy() override;

  // An instance from the template's pool (made on first demand), active, still
  // under the manager at its old local placement; its `pool` is set.
  Poolable* GetPoolable(const PoolTemplate& tmpl);
  // Returns the instance to its pool. Throws InvalidOperationError if it has
  // none, is not from it or is already back.
  void ReturnPoolable(Poolable* item);
  // Makes and registers the template's pool now. Throws InvalidOperationError
  // if it already has one.
  void LazyPool(const PoolTemplate& tmpl);
  // The pools' initialize step: a new clone goes under the manager, keeping its
  // local placement.
  void Initialize(Poolable* component);

  // The template's pool, or null.
  PoolType* FindPool(const PoolTemplate& tmpl) const;

  // --- authored
  std::vector<PoolTemplate> poolables;

  // --- runtime
  std::map<PoolTemplate::Key, std::shared_ptr<PoolType>> m_Pools;

 private:
  PoolType& CreatePool(const PoolTemplate& tmpl);
};

}  // namespace vexo
