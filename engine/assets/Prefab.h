#pragma once
// Prefabs (object templates stored as assets/<path>.json with one root
// object) and Instantiate, which builds a live tree from a prefab or clones a
// live object. A field of type std::shared_ptr<const Prefab> is authored as
// {"asset": "prefabs/lamp"} once RegisterAssetsTypes() has run.
//
// Cloning goes through the same data form as loading: every authored field is
// written with its FieldInfo and read back into the clone. References inside
// the cloned tree point at the clone; references to objects outside it keep
// pointing at the same outside object. Runtime (non-authored) state is not copied.
#include <concepts>
#include <memory>
#include <string>

#include "engine/assets/SceneTemplate.h"

namespace vexo {

class Prefab {
 public:
  Prefab(std::string path, std::shared_ptr<const SceneTemplate> tmpl);

  // Loads (or returns the cached) prefab at assets/<path>.json; throws SceneError.
  static std::shared_ptr<const Prefab> Load(const std::string& path);

  const std::string& path() const { return path_; }
  // The root object's name.
  const std::string& name() const;
  const SceneTemplate& sceneTemplate() const { return *tmpl_; }
  const TemplateObject& root() const { return tmpl_->objects()[size_t(tmpl_->roots().front())]; }

  // The authored values of the root's first T, on a detached T that belongs to
  // no object (references stay empty, no hook runs); null if the root has no T.
  // For reading settings off a template without building it.
  template <typename T>
    requires std::derived_from<T, Component>
  std::unique_ptr<T> ReadRootComponent() const {
    const TypeInfo& type = TypeOf<T>();
    for (const TemplateComponent& c : root().components) {
      if (c.type != &type) continue;
      auto made = std::make_unique<T>();
      LoadContext ctx;  // references are left unresolved
      for (const TemplateField& f : c.fields) f.field->read(*made, f.value, ctx);
      return made;
    }
    return nullptr;
  }

 private:
  std::string path_;
  std::shared_ptr<const SceneTemplate> tmpl_;
};

// A live tree built from the prefab in the current world (named "<root>(Clone)").
// With a parent, the prefab's root placement is taken as local to it.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
// As above, with the root put at a world position and rotation.
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Clones a live object and its children. Without a parent the clone is a root
// of the active scene; with one, the original's local placement is kept under it.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

namespace detail {
// The AssetDatabase loader of prefabs (registered by RegisterAssetsTypes).
std::shared_ptr<const Prefab> LoadPrefabFile(const std::string& path);
// Clones `component`'s object; returns the clone's counterpart of `component`.
Component* CloneComponent(Component* component, Transform* parent, const Vector3* position, const Quaternion* rotation);
}  // namespace detail

// Clones the component's object; returns the same component on the clone.
template <typename T>
  requires std::derived_from<T, Component>
T* Instantiate(T* component, Transform* parent = nullptr) {
  return static_cast<T*>(detail::CloneComponent(component, parent, nullptr, nullptr));
}
template <typename T>
  requires std::derived_from<T, Component>
T* Instantiate(T* component, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
  return static_cast<T*>(detail::CloneComponent(component, parent, &position, &rotation));
}

}  // namespace vexo
