/*
 * Numbers objects from 1 and ties each to a life token its destructor clears.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace vexo {

namespace {
std::atomic<std::uint64_t> nextInstanceId{1};
}

Object::Object() : instanceId_(nextInstanceId++), life_(std::make_shared<LifeToken>()) {
  life_->target = this;
}

Object::~Object() { life_->target = nullptr; }

}  // namespace vexo
