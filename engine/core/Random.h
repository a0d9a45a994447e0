#pragma once
// Seedable random source. The world owns one so a run with the same seed and
// inputs draws the same numbers; distributions are our own (std's differ
// between library versions).
#include <cstdint>

#include "engine/core/Math.h"

namespace vexo {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed = 0x5EED) { InitState(seed); }
  void InitState(std::uint64_t seed);

  std::uint32_t NextUInt();
  // [0, 1]
  float value();
  // [min, max] for floats
  float Range(float min, float max);
  // [min, max) for ints (max exclusive); min when max <= min
  int Range(int min, int max);
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
  Vector2 insideUnitCircle();
  Quaternion rotation();

 private:
  std::uint64_t state_[2];
};

// The random source of the current world (or a process-wide one outside a world).
namespace Random {
RandomSource& Source();
void InitState(std::uint64_t seed);
float value();
float Range(float min, float max);
int Range(int min, int max);
Vector3 insideUnitSphere();
Vector3 onUnitSphere();
Vector2 insideUnitCircle();
Quaternion rotation();
// Installs the source Random:: draws from (the world does this); null restores the default.
void SetSource(RandomSource* source);
}  // namespace Random

}  // namespace vexo
