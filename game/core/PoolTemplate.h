#pragma once
// What a pool clones: a prefab asset or a live object of the scene (an inactive
// template object, say). Pools are keyed by it, so two handles to the same
// prefab data, or to the same object, are the same template.
//
// Authored as {"asset": "prefabs/effects/burst"} or {"ref": id}.
#include <compare>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace vexo {

class PoolTemplate {
 public:
  // Identity of a template: the prefab's shared data, or the object's instance id.
  struct Key {
    const void* data = nullptr;
    std::uint64_t objectId = 0;
    auto operator<=>(const Key&) const = default;
  };

  PoolTemplate() = default;
  PoolTemplate(std::shared_ptr<const Prefab> prefab) : prefab_(std::move(prefab)) {}
  // Keeps its own handle to the prefab's data, so the caller's Prefab may go away.
  PoolTemplate(const Prefab& prefab) : prefab_(std::make_shared<const Prefab>(prefab)) {}
  PoolTemplate(GameObject* object) : object_(object) {}

  // A prefab, or a live object.
  bool valid() const { return prefab_ || object_; }
  explicit operator bool() const { return valid(); }
  const std::shared_ptr<const Prefab>& prefab() const { return prefab_; }
  GameObject* object() const { return object_.get(); }
  Key key() const;
  bool operator==(const PoolTemplate& other) const { return valid() && key() == other.key(); }
  std::string name() const;

  // A plain clone in the current world's active scene, active as the template
  // is. Throws std::invalid_argument for an empty template or a destroyed object.
  GameObject* Instantiate() const;

  // Whether the template's root carries a T: a live object by GetComponent, a
  // prefab by the exact type of its authored components.
  template <typename T>
    requires std::derived_from<T, Component>
  bool RootHas() const {
    if (prefab_) {
      for (const TemplateComponent& c : prefab_->root().components) {
        if (c.type == &TypeOf<T>()) return true;
      }
      return false;
    }
    GameObject* go = object_.get();
    return go && go->GetComponent<T>() != nullptr;
  }

 private:
  template <typename, typename>
  friend struct Codec;
  std::shared_ptr<const Prefab> prefab_;
  Ref<GameObject> object_;
};

template <>
struct Codec<PoolTemplate> {
  static void Read(const Json& j, PoolTemplate& v, LoadContext& ctx);
  static Json Write(const PoolTemplate& v, SaveContext& ctx);
};

}  // namespace vexo
