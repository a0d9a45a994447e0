#include "engine/storage/DeviceIdentifier.h"

#include <cstdint>
#include <random>

namespace vexo {

std::string DeviceIdentifier(KeyValueStore& store) {
  std::string id = store.GetString(kDeviceIdentifierKey);
  if (!id.empty()) return id;
  // random_device reads the kernel's generator: two installs never share a seed.
  std::random_device device;
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = device();
    for (int n = 0; n < 8; ++n) {
      id.push_back(digits[word & 0xF]);
      word >>= 4;
    }
  }
  store.SetString(kDeviceIdentifierKey, id);
  return id;
}

}  // namespace vexo
