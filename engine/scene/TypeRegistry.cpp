/*
 * Keeps two indexes over the same TypeInfo objects, one by scene-file name and one by C++ type;
 * either lookup gives null when nothing matches.
 */
#include <stdexcept>

#include "engine/scene/TypeInfo.h"

namespace vexo {

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

void TypeRegistry::Add(TypeInfo* info) {
  auto it = byName_.find(info->name);
  // Adding a type again under its name just replaces both entries; a different type under a taken
  // name throws before either map changes.
  if (it != byName_.end() && it->second->type != info->type) {
    throw std::logic_error("two component types registered as " + info->name);
  }
  byName_[info->name] = info;
  byType_[info->type] = info;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : byName_) out.push_back(info);
  return out;
}

}  // namespace vexo
