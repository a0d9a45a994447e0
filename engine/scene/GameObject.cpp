/*
 * Builds game objects, changes their active state and component list, and forwards creation,
 * searches and destruction to the current world. An object starts with a plain Transform in slot 0
 * of its component list. Components added later go behind it, while a transform type replaces it
 * in place. Hooks are left to the world and are held back here while it has activation suspended.
 */
#include "engine/scene/GameObject.h"

#include <stdexcept>

#include "engine/scene/World.h"

namespace vexo {

GameObject::GameObject(World& world, Scene* scene, std::string name) : world_(&world), scene_(scene) {
  SetName(std::move(name));
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  // Wired by hand rather than through AddComponent, so no Awake or OnEnable runs during
  // construction.
  t->gameObject_ = this;
  t->type_ = &TypeOf<Transform>();
  t->sequence_ = 0;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name) {
  World* w = World::Current();
  if (!w) throw std::logic_error("GameObject::Create without a current world");
  return w->CreateGameObject(name);
}

GameObject* GameObject::Find(const std::string& name) { return World::Current()->Find(name); }

GameObject* GameObject::FindWithTag(const std::string& tag) {
  auto all = World::Current()->FindWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  return World::Current()->FindWithTag(tag);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) throw std::out_of_range("layer must be 0..31");
  layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
  if (destroyed_) return false;
  // The state is worked out on each call by climbing to the root: one inactive ancestor makes the
  // result false even if this object's own flag is true.
  for (const Transform* t = transform_; t; t = t->parent()) {
    if (!t->gameObject()->activeSelf_) return false;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  // Only a change in the effective state is passed on. Under an inactive parent both values are
  // false, so the flag is stored and no hooks run.
  if (was != now && !world_->activationSuspended()) world_->PropagateActivation(this, now);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  // Abstract types and types without a default constructor have no create function.
  if (!type.create) throw std::logic_error("component type " + type.name + " cannot be created");
  if (type.isTransform) return ReplaceTransform(type);
  return AddComponent(type.create(), type);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, const TypeInfo& type) {
  if (destroyed_) throw std::logic_error("AddComponent on a destroyed object");
  Component* c = component.get();
  c->gameObject_ = this;
  c->type_ = &type;
  // The owner, type and sequence must be set before the hooks below, which may use them.
  c->sequence_ = world_->nextSequence_++;
  components_.push_back(std::move(component));
  if (!world_->activationSuspended() && activeInHierarchy()) {
    world_->AwakeComponent(*c);
    // Awake may have disabled or destroyed the component or deactivated the object, so everything
    // is checked again before enabling.
    if (c->enabled() && !c->destroyed_ && activeInHierarchy()) world_->EnableComponent(*c);
  }
  return c;
}

Transform* GameObject::ReplaceTransform(const TypeInfo& type) {
  if (!type.isTransform || !type.create) throw std::logic_error(type.name + " is not a transform type");
  // Asking for the type already in place keeps the same transform and its pointer.
  if (transform_->type_ == &type) return transform_;
  std::unique_ptr<Component> made = type.create();
  auto* fresh = static_cast<Transform*>(made.get());
  Transform* old = transform_;
  // Carry the placement and the hierarchy over to the new transform.
  fresh->localPosition_ = old->localPosition_;
  fresh->localRotation_ = old->localRotation_;
  fresh->localScale_ = old->localScale_;
  fresh->parent_ = old->parent_;
  fresh->children_ = old->children_;
  if (fresh->parent_) {
    // Swapping the pointer in place keeps the object's position among its siblings.
    for (auto& slot : fresh->parent_->children_) {
      if (slot == old) slot = fresh;
    }
  }
  for (Transform* c : fresh->children_) c->parent_ = fresh;
  // Cut the old transform's links before the assignment to slot 0 destroys it. Anything still
  // needed from it, such as awoken_, has to be copied before that point too.
  old->parent_ = nullptr;
  old->children_.clear();
  fresh->gameObject_ = this;
  fresh->type_ = &type;
  fresh->awoken_ = old->awoken_;
  transform_ = fresh;
  components_[0] = std::move(made);
  // The local values were written straight to the fields, not through the setters, so the change
  // has to be announced here.
  fresh->MarkDirty();
  return fresh;
}

void Destroy(Object* object, float delay) {
  if (!object) return;
  World::Current()->Destroy(object, delay);
}

void DestroyImmediate(Object* object) {
  if (!object) return;
  World::Current()->DestroyImmediate(object);
}

void DontDestroyOnLoad(Object* object) {
  if (!object) return;
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (!go) {
    // A component stands for its owner; other kinds of Object are ignored.
    if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
  }
  if (go) World::Current()->DontDestroyOnLoad(go);
}

}  // namespace vexo
