#pragma once
// Marks an object template as pool-managed, and the two operations every
// spawner uses:
//
//   GameObject* burst = Poolable::TryGetPoolable(*burstPrefab);   // take
//   burst->transform()->SetPosition(at);                           // then place and start it
//   ...
//   Poolable::TryPool(burst, /*destroyObject*/ true);              // give back
//
// They work with or without a PoolManager in the scene and with or without a
// Poolable on the template: without either they clone, and give back by
// destroying or switching off. A taken instance is already active when it is
// returned to the caller, so its OnEnable runs before the caller places it.
#include <concepts>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/core/PoolTemplate.h"

namespace vexo {

template <typename T>
class AutoComponentTemplatePool;

class Poolable : public Behaviour {
 public:
  static void Reflect(FieldTable<Poolable>& t);

  // An instance of the template: from its pool when the template carries a
  // Poolable and the scene has a PoolManager, otherwise a plain clone.
  static GameObject* TryGetPoolable(const PoolTemplate& tmpl);
  // As above; the instance's first T (null if it has none).
  template <typename T>
    requires std::derived_from<T, Component>
  static T* TryGetPoolable(const PoolTemplate& tmpl) {
    GameObject* instance = TryGetPoolable(tmpl);
    return instance ? instance->GetComponent<T>() : nullptr;
  }

  // Gives an instance back to its pool; one that has no pool (a plain clone,
  // or its pool went with its scene) is destroyed or switched off. A null or
  // dying object is left alone, and so is an instance already back in its pool.
  static void TryPool(GameObject* object, bool destroyObject);

  // Moves this instance under the pool manager (keeping its local placement)
  // and returns it to its pool. Throws InvalidOperationError without a pool.
  virtual void Repool();

  // --- authored
  int initialPoolCapacity = 10;

  // --- runtime
  // The pool this instance was taken from; empty on a template and a plain clone.
  std::weak_ptr<AutoComponentTemplatePool<Poolable>> pool;
};

}  // namespace vexo
