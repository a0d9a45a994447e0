#pragma once
// A service that a module uses from a module above it is a pointer the game's
// set-up installs (and refuses to start without). Reaching one that nobody
// installed is a set-up fault: it throws instead of doing nothing.
#include <stdexcept>
#include <string>

namespace vexo {

// `*service`, or a std::logic_error naming the service when it is null.
template <typename T>
T& RequiredService(T* service, const char* name) {
  if (!service) throw std::logic_error(std::string("service '") + name + "' is not installed");
  return *service;
}

}  // namespace vexo
