#pragma once
// Run-time information about a component type: its name (as written in scene
// files), which ticks it overrides (ticks are opt-in: a type that does not
// override Update is never put in the update list), its execution order
// (lower runs first) and its authored fields.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vexo {

class Component;
struct LoadContext;
struct SaveContext;
using Json = nlohmann::json;

// One authored field of a component type, read from and written to JSON.
struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, LoadContext&)> read;
  std::function<Json(const Component&, SaveContext&)> write;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  int executionOrder = 0;
  bool hasUpdate = false;
  bool hasFixedUpdate = false;
  bool hasLateUpdate = false;
  bool isTransform = false;  // a Transform (or RectTransform): replaces the object's transform
  bool disallowMultiple = false;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;                       // filled by T::Reflect when present
  const TypeInfo* base = nullptr;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  // Lookup by the name used in scene files; null when unknown.
  const TypeInfo* Find(const std::string& name) const;
  const TypeInfo* Find(std::type_index type) const;
  void Add(TypeInfo* info);
  std::vector<const TypeInfo*> All() const;

 private:
  std::map<std::string, TypeInfo*> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

}  // namespace vexo
