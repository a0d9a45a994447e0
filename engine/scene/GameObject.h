/*
 * Defines the scene's basic unit, an object that owns its components and takes its place in the
 * hierarchy from its transform. Typed calls such as AddComponent<T> turn T into a TypeInfo and
 * hand over to untyped versions, while lookups test components with dynamic_cast. Searches through
 * parents and children follow the Transform links and start at the object itself. Destroyed
 * components can still be in the list, so lookups skip them by flag.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentType.h"
#include "engine/scene/Transform.h"

namespace vexo {

class Scene;
class World;

// Holds its components through unique_ptr, so the pointers handed out by lookups don't own
// anything and stay valid when the list grows. The constructor is private; new objects come from
// the world.
class GameObject : public Object {
 public:
  // A new active object at the world origin in the current world's active scene.
  static GameObject* Create(const std::string& name = "GameObject");
  static GameObject* Find(const std::string& name);
  // Gives the first match in the world's order, or null if there is none.
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

  ~GameObject() override;

  Transform* transform() const { return transform_; }
  World* world() const { return world_; }
  Scene* scene() const { return scene_; }

  const std::string& tag() const { return tag_; }
  void SetTag(const std::string& tag) { tag_ = tag; }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  // Throws std::out_of_range outside 0..31, the bits a LayerMask has.
  void SetLayer(int layer);

  // The object's own switch only; activeInHierarchy also takes the ancestors into account.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool isDestroyQueued() const { return destroyQueued_; }

  template <typename T>
  T* AddComponent() {
    // The cast holds because the TypeInfo of T creates a T. For a transform type the call replaces
    // the current transform instead of adding a second one.
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* AddComponent(const TypeInfo& type);
  // Adds a component made elsewhere (the loader); runs Awake/OnEnable as AddComponent does.
  Component* AddComponent(std::unique_ptr<Component> component, const TypeInfo& type);

  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (c->destroyed_) continue;
      // T may be a base class or an interface, not just the exact type. The first match in list
      // order wins.
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  template <typename T>
  bool TryGetComponent(T*& out) const {
    // On failure `out` is overwritten with null, so an earlier value doesn't survive.
    out = GetComponent<T>();
    return out != nullptr;
  }
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // The raw list, which may still hold components marked destroyed; callers have to filter them as
  // the lookups do.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Makes the transform a `T` (RectTransform for UI). Only before other components are added.
  template <typename T>
  T* SetTransformType() {
    return static_cast<T*>(ReplaceTransform(TypeOf<T>()));
  }
  // Keeps the local placement, parent and children, but frees the old transform, so pointers to it
  // taken earlier must not be used again. Throws std::logic_error for a type that isn't a
  // transform or can't be created.
  Transform* ReplaceTransform(const TypeInfo& type);

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  GameObject(World& world, Scene* scene, std::string name);

  World* world_;
  Scene* scene_;
  // Not owning; points at the component in slot 0 of components_ and has to change together with
  // it.
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
  // Once set, the object counts as inactive and refuses new components.
  bool destroyed_ = false;
  size_t worldIndex_ = 0;
};

// Destroys an object or component at the end of the frame (or after `delay`
// seconds of game time). Refs to it test false from then on.
void Destroy(Object* object, float delay = 0);
// Destroys at once. Not for use on an object whose hooks are running.
void DestroyImmediate(Object* object);
// Keeps the object's root alive across scene loads.
void DontDestroyOnLoad(Object* object);

// --- templates that need GameObject -----------------------------------------

template <typename T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (Transform* t = transform_; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    // Keep climbing instead of stopping: the parent of an inactive object can itself be active.
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  // A depth-first walk with its own stack instead of recursion. Parents come before their children
  // in the result.
  std::vector<const Transform*> stack{transform_};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    GameObject* go = t->gameObject();
    // Skips the whole branch, since nothing below an inactive object can be active.
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (auto& c : go->components_) {
      if (c->destroyed_) continue;
      if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    }
    const auto& kids = t->children();
    // Pushed in reverse because the stack hands back the last entry first. With children A and B,
    // B is pushed before A, so A and its branch are visited before B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  // Same visiting order as GetComponentsInChildren, but stops at the first match, so the object's
  // own components win over those of its children.
  std::vector<const Transform*> stack{transform_};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* c = go->GetComponent<T>()) return c;
    const auto& kids = t->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// These forwards sit here because Component.h only declares GameObject. They need a component that
// is already attached.
template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace vexo
