#pragma once
// Pools of ready-made elements, so that effects, projectiles and debris are not
// cloned and destroyed during play.
//
//   Pool<T>                        the bookkeeping: every element ever made, and
//                                  the ones ready to be taken (a stack)
//   ComponentPool<T>               elements are Ref<T> components whose objects are
//   SceneObjectPool                (or Ref<GameObject>) switched off while pooled
//   AutoComponentTemplatePool<T>   the factory clones a template
//   AutoObjectTemplatePool
//
// A pool never destroys its elements. An element destroyed by someone else is
// dropped from the pool the next time the pool meets it, and never handed out.
// Misuse (returning what the pool did not make, or twice) throws
// InvalidOperationError and leaves the pool as it was.
#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "game/core/PoolTemplate.h"

namespace vexo {

// An operation that is not valid in the object's current state (a programming error).
class InvalidOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A required argument was missing; paramName() names it.
class ArgumentNullError : public std::invalid_argument {
 public:
  explicit ArgumentNullError(const std::string& paramName)
      : std::invalid_argument("Value cannot be null. (Parameter '" + paramName + "')"), paramName_(paramName) {}
  const std::string& paramName() const { return paramName_; }

 private:
  std::string paramName_;
};

// How a pool tells whether an element still exists and how it names one in messages.
template <typename E>
struct PoolElementTraits {
  static bool Alive(const E&) { return true; }
  static std::string Text(const E& e) {
    if constexpr (requires(std::ostream& os) { os << e; }) {
      std::ostringstream os;
      os << e;
      return os.str();
    } else {
      return {};
    }
  }
};

template <typename U>
struct PoolElementTraits<Ref<U>> {
  // An object whose destruction is queued counts as gone: handing it out would
  // give the caller something that vanishes at the end of the frame.
  static bool Alive(const Ref<U>& r) {
    U* p = r.get();
    if (!p) return false;
    if constexpr (std::is_base_of_v<GameObject, U>) {
      return !p->isDestroyQueued();
    } else if constexpr (std::is_base_of_v<Component, U>) {
      return p->gameObject() && p->gameObject()->IsAlive() && !p->gameObject()->isDestroyQueued();
    } else {
      return true;
    }
  }
  static std::string Text(const Ref<U>& r) {
    if (U* p = r.get()) {
      if constexpr (std::is_base_of_v<Component, U>) {
        return p->gameObject() ? p->gameObject()->name() : std::string();
      } else {
        return p->name();
      }
    }
    return {};
  }
};

template <typename T>
class Pool {
 public:
  using Element = T;
  using Factory = std::function<T()>;
  using Callback = std::function<void(const T&)>;
  using Traits = PoolElementTraits<T>;

  explicit Pool(Factory factory) : Pool(std::move(factory), Callback(), 0) {}
  Pool(Factory factory, int initialCapacity) : Pool(std::move(factory), Callback(), initialCapacity) {}
  // Throws ArgumentNullError("factory") without a factory.
  Pool(Factory factory, Callback reset, int initialCapacity) : m_Factory(std::move(factory)), m_Reset(std::move(reset)) {
    if (!m_Factory) throw ArgumentNullError("factory");
    // Derived pools pass 0 and grow themselves: a virtual call made here would
    // not reach their AddNewElement.
    if (initialCapacity > 0) Grow(initialCapacity);
  }
  virtual ~Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Takes the most recently returned element (making one when none is ready),
  // after calling m_Reset on it. Throws InvalidOperationError when the factory made nothing.
  virtual T Get() { return Get(m_Reset); }
  virtual T Get(const Callback& resetOverride) {
    if (!m_Available.empty() && !Traits::Alive(m_Available.back())) PruneDead();
    if (m_Available.empty()) Grow(1);
    if (m_Available.empty()) throw InvalidOperationError("Failed to grow pool");
    T element = m_Available.back();
    m_Available.pop_back();
    if (resetOverride) resetOverride(element);
    return element;
  }

  // Whether this pool made the element (and it still exists).
  virtual bool Contains(const T& item) const {
    return Traits::Alive(item) && std::find(m_All.begin(), m_All.end(), item) != m_All.end();
  }

  // Gives an element that is out back. Throws InvalidOperationError for an
  // element the pool did not make or that is already back.
  virtual void Return(const T& item) {
    if (Contains(item) && !IsAvailable(item)) {
      ReturnToPoolInternal(item);
      return;
    }
    throw InvalidOperationError("Trying to return an item to a pool that does not contain it: " + Traits::Text(item) +
                                ", " + ToString());
  }

  virtual void ReturnAll() { ReturnAll(Callback()); }
  // Gives back every element that is out, in creation order, calling preReturn on each first.
  virtual void ReturnAll(const Callback& preReturn) {
    const std::vector<T> all = m_All;  // hooks run by a return may take or give back elements
    for (const T& element : all) {
      if (!Traits::Alive(element) || IsAvailable(element)) continue;
      if (preReturn) preReturn(element);
      if (Traits::Alive(element) && !IsAvailable(element)) ReturnToPoolInternal(element);
    }
  }

  void Grow(int amount) {
    for (int i = 0; i < amount; ++i) AddNewElement();
  }

  static T DummyFactory() { return T{}; }

  const std::vector<T>& available() const { return m_Available; }
  const std::vector<T>& all() const { return m_All; }
  virtual std::string ToString() const {
    return "Pool (" + std::to_string(m_Available.size()) + " of " + std::to_string(m_All.size()) + " available)";
  }

 protected:
  virtual void ReturnToPoolInternal(const T& element) { m_Available.push_back(element); }

  // A factory result that does not exist (a null or destroyed object) is not
  // kept, so Get reports the failure instead of handing out nothing.
  virtual T AddNewElement() {
    T element = m_Factory();
    if (!Traits::Alive(element)) return element;
    m_All.push_back(element);
    m_Available.push_back(element);
    return element;
  }

  bool IsAvailable(const T& item) const {
    return Traits::Alive(item) && std::find(m_Available.begin(), m_Available.end(), item) != m_Available.end();
  }

  void PruneDead() {
    std::erase_if(m_Available, [](const T& e) { return !Traits::Alive(e); });
    std::erase_if(m_All, [](const T& e) { return !Traits::Alive(e); });
  }

  Factory m_Factory;
  Callback m_Reset;
  std::vector<T> m_Available;
  std::vector<T> m_All;
};

namespace pool_detail {
inline GameObject* ObjectOf(const Ref<GameObject>& e) { return e.get(); }
template <typename T>
GameObject* ObjectOf(const Ref<T>& e) {
  return e ? e->gameObject() : nullptr;
}

// The scene-aware behaviour shared by ComponentPool and SceneObjectPool: an
// element is switched off while it is in the pool.
template <typename E>
class ActivatingPool : public Pool<E> {
 public:
  using Base = Pool<E>;
  using typename Base::Callback;
  using typename Base::Factory;
  using Base::Get;

  E Get(const Callback& resetOverride) override {
    E element = Base::Get(resetOverride);
    if (GameObject* go = ObjectOf(element)) go->SetActive(true);
    return element;
  }

 protected:
  ActivatingPool(Factory factory, Callback reset) : Base(std::move(factory), std::move(reset), 0) {}

  void ReturnToPoolInternal(const E& element) override {
    if (GameObject* go = ObjectOf(element)) go->SetActive(false);
    Base::ReturnToPoolInternal(element);
  }
  E AddNewElement() override {
    E element = Base::AddNewElement();
    if (!PoolElementTraits<E>::Alive(element)) return element;
    if (GameObject* go = ObjectOf(element)) go->SetActive(false);
    return element;
  }
};
}  // namespace pool_detail

// Elements are components; an element's object is off while pooled and on once taken.
template <typename T>
class ComponentPool : public pool_detail::ActivatingPool<Ref<T>> {
  static_assert(std::is_base_of_v<Component, T>, "a ComponentPool holds components");

 public:
  using Base = pool_detail::ActivatingPool<Ref<T>>;
  using typename Base::Callback;
  using typename Base::Factory;

  explicit ComponentPool(Factory factory) : ComponentPool(std::move(factory), Callback(), 0) {}
  ComponentPool(Factory factory, int initialCapacity) : ComponentPool(std::move(factory), Callback(), initialCapacity) {}
  ComponentPool(Factory factory, Callback reset, int initialCapacity) : Base(std::move(factory), std::move(reset)) {
    if (initialCapacity > 0) this->Grow(initialCapacity);
  }
};

// Elements are bare scene objects, off while pooled.
class SceneObjectPool : public pool_detail::ActivatingPool<Ref<GameObject>> {
 public:
  using Base = pool_detail::ActivatingPool<Ref<GameObject>>;

  explicit SceneObjectPool(Factory factory) : SceneObjectPool(std::move(factory), Callback(), 0) {}
  SceneObjectPool(Factory factory, int initialCapacity) : SceneObjectPool(std::move(factory), Callback(), initialCapacity) {}
  SceneObjectPool(Factory factory, Callback reset, int initialCapacity) : Base(std::move(factory), std::move(reset)) {
    if (initialCapacity > 0) Grow(initialCapacity);
  }
};

// A ComponentPool whose elements are clones of a template (a prefab or a live
// object carrying a T); m_Initialize runs on each new clone.
template <typename T>
class AutoComponentTemplatePool : public ComponentPool<T> {
 public:
  using Base = ComponentPool<T>;
  using typename Base::Callback;

  explicit AutoComponentTemplatePool(PoolTemplate tmpl) : AutoComponentTemplatePool(std::move(tmpl), {}, {}, 0) {}
  AutoComponentTemplatePool(PoolTemplate tmpl, Callback initialize)
      : AutoComponentTemplatePool(std::move(tmpl), std::move(initialize), {}, 0) {}
  AutoComponentTemplatePool(PoolTemplate tmpl, Callback initialize, Callback reset)
      : AutoComponentTemplatePool(std::move(tmpl), std::move(initialize), std::move(reset), 0) {}
  AutoComponentTemplatePool(PoolTemplate tmpl, int initialCapacity)
      : AutoComponentTemplatePool(std::move(tmpl), {}, {}, initialCapacity) {}
  AutoComponentTemplatePool(PoolTemplate tmpl, Callback initialize, Callback reset, int initialCapacity)
      : Base(&Base::DummyFactory, std::move(reset), 0),
        m_Initialize(std::move(initialize)),
        m_Template(std::move(tmpl)) {
    this->m_Factory = [this] { return TemplateFactory(); };
    if (initialCapacity > 0) this->Grow(initialCapacity);
  }

  // A clone of the template; a clone that lacks a T is destroyed and counts as nothing.
  Ref<T> TemplateFactory() {
    GameObject* clone = m_Template.Instantiate();
    T* component = clone ? clone->GetComponent<T>() : nullptr;
    if (!component) {
      if (clone) Destroy(clone);
      return {};
    }
    Ref<T> element(component);
    if (m_Initialize) m_Initialize(element);
    return element;
  }

  const PoolTemplate& templateOf() const { return m_Template; }
  std::string ToString() const override { return "pool of '" + m_Template.name() + "' (" + Base::ToString() + ")"; }

  Callback m_Initialize;
  PoolTemplate m_Template;
};

// A SceneObjectPool whose elements are clones of a template object.
class AutoObjectTemplatePool : public SceneObjectPool {
 public:
  explicit AutoObjectTemplatePool(PoolTemplate tmpl) : AutoObjectTemplatePool(std::move(tmpl), {}, {}, 0) {}
  AutoObjectTemplatePool(PoolTemplate tmpl, Callback initialize)
      : AutoObjectTemplatePool(std::move(tmpl), std::move(initialize), {}, 0) {}
  AutoObjectTemplatePool(PoolTemplate tmpl, Callback initialize, Callback reset)
      : AutoObjectTemplatePool(std::move(tmpl), std::move(initialize), std::move(reset), 0) {}
  AutoObjectTemplatePool(PoolTemplate tmpl, int initialCapacity)
      : AutoObjectTemplatePool(std::move(tmpl), {}, {}, initialCapacity) {}
  AutoObjectTemplatePool(PoolTemplate tmpl, Callback initialize, Callback reset, int initialCapacity)
      : SceneObjectPool(&SceneObjectPool::DummyFactory, std::move(reset), 0),
        m_Initialize(std::move(initialize)),
        m_Template(std::move(tmpl)) {
    m_Factory = [this] { return TemplateFactory(); };
    if (initialCapacity > 0) Grow(initialCapacity);
  }

  Ref<GameObject> TemplateFactory() {
    Ref<GameObject> clone(m_Template.Instantiate());
    if (clone && m_Initialize) m_Initialize(clone);
    return clone;
  }

  const PoolTemplate& templateOf() const { return m_Template; }
  std::string ToString() const override {
    return "pool of '" + m_Template.name() + "' (" + SceneObjectPool::ToString() + ")";
  }

  Callback m_Initialize;
  PoolTemplate m_Template;
};

}  // namespace vexo
