#pragma once
// TypeOf<T>(): the TypeInfo of a component type, with its tick flags worked
// out at compile time. RegisterComponent<T>(name) (Reflect.h) names it and
// fills its authored fields so scene files can use it.
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace vexo {

class Transform;

template <typename T>
TypeInfo& TypeOf() {
  static TypeInfo info = [] {
    TypeInfo t;
    t.name = typeid(T).name();
    t.type = typeid(T);
    t.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    t.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    t.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    t.isTransform = std::is_base_of_v<Transform, T>;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      t.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    return t;
  }();
  return info;
}

}  // namespace vexo
