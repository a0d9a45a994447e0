#pragma once
// How template messages name an object or a component ("object 'Lamp' (id 3)").
#include <cstdint>
#include <string>

namespace vexo {

inline std::string ObjectWhere(const std::string& name, std::int64_t id) {
  std::string s = "object '" + name + "'";
  if (id != 0) s += " (id " + std::to_string(id) + ")";
  return s;
}

inline std::string ComponentWhere(const std::string& type, std::int64_t id) {
  std::string s = "component '" + type + "'";
  if (id != 0) s += " (id " + std::to_string(id) + ")";
  return s;
}

}  // namespace vexo
