#pragma once
// Base of the game's service components: keeps one live instance per type.
//
//   class GameManager : public Singleton<GameManager> { ... };
//   if (GameManager::instanceExists) GameManager::instance->AllSave();
//
// A second copy (made by reloading the scene that holds the first) destroys
// its own object in Awake. Surviving scene changes is not part of this base:
// the persistent services call DontDestroyOnLoad themselves, while per-scene
// ones (the level manager) live and die with their scene. Derived classes that
// override Awake or OnDestroy must call the base step.
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace vexo {

template <typename T>
class Singleton;

// Read-only view of Singleton<T>'s instance: use it as a T* (`instance->`,
// `instance()`, `if (instance)`). Empty once the instance is destroyed.
template <typename T>
class SingletonInstance {
 public:
  T* get() const { return ref_.get(); }
  T* operator()() const { return get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }

 private:
  friend class Singleton<T>;
  Ref<T> ref_;
};

// True while the instance is set and its object has not been destroyed.
// Reads as a bool or as a call: `if (T::instanceExists)`, `T::instanceExists()`.
template <typename T>
struct SingletonExists {
  operator bool() const;
  bool operator()() const { return bool(*this); }
};

template <typename T>
class Singleton : public Behaviour {
 public:
  static inline SingletonInstance<T> instance;
  static inline const SingletonExists<T> instanceExists{};

  void Awake() override {
    if (instance.get()) {
      Destroy(gameObject());
      return;
    }
    instance.ref_.Reset(static_cast<T*>(this));
  }

  void OnDestroy() override {
    if (instance.get() == static_cast<T*>(this)) instance.ref_.Reset();
  }

 protected:
  // False for a second copy that is destroying itself.
  bool isInstance() const { return instance.get() == static_cast<const T*>(this); }
};

template <typename T>
SingletonExists<T>::operator bool() const {
  return Singleton<T>::instance.get() != nullptr;
}

}  // namespace vexo
