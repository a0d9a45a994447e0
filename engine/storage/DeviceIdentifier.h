#pragma once
#include <string>

#include "engine/storage/KeyValueStore.h"

namespace vexo {

// Key under which the per-install identifier is kept.
inline constexpr const char* kDeviceIdentifierKey = "vexo.deviceIdentifier";

// The stable identifier of this install: 32 lowercase hex digits (128 random
// bits), made on the first call and kept in `store` from then on.
std::string DeviceIdentifier(KeyValueStore& store);

}  // namespace vexo
