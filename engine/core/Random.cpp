/*
 * Draws repeatable random numbers from a two-word generator state. The raw integer draw feeds the
 * floats and integer ranges, and the float ranges feed the shapes and rotations, so they share one
 * sequence. The free functions forward to an installed source, or to a process-wide fallback when
 * none is set.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace vexo {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void RandomSource::InitState(std::uint64_t seed) {
  // Two successive SplitMix outputs always differ, so the state cannot be all zero, which xorshift
  // could never leave.
  state_[0] = SplitMix(seed);
  state_[1] = SplitMix(seed);
}

std::uint32_t RandomSource::NextUInt() {
  // xorshift128+
  std::uint64_t s1 = state_[0];
  const std::uint64_t s0 = state_[1];
  state_[0] = s0;
  s1 ^= s1 << 23;
  state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return std::uint32_t((state_[1] + s0) >> 32);
}

// 24 bits fit a float exactly, and dividing by 2^24 - 1 makes both 0 and 1 reachable.
float RandomSource::value() { return float(NextUInt() >> 8) / float((1u << 24) - 1); }
float RandomSource::Range(float min, float max) { return min + (max - min) * value(); }
int RandomSource::Range(int min, int max) {
  // An empty range returns without drawing, so the sequence stays where it was; this also avoids a
  // modulo by zero.
  if (max <= min) return min;
  std::uint32_t span = std::uint32_t(max - min);
  return min + int(NextUInt() % span);
}
Vector3 RandomSource::insideUnitSphere() {
  for (;;) {
    Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    // Rejecting points outside the sphere keeps the density even, at the cost of a varying number
    // of draws.
    if (Vec3::SqrMagnitude(p) <= 1.0f) return p;
  }
}
Vector3 RandomSource::onUnitSphere() {
  for (;;) {
    Vector3 p = insideUnitSphere();
    float m = Vec3::Magnitude(p);
    if (m > 1e-3f) return p / m;
  }
}
Vector2 RandomSource::insideUnitCircle() {
  for (;;) {
    Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}
Quaternion RandomSource::rotation() {
  return Quat::LookRotation(onUnitSphere(), onUnitSphere());
}

namespace Random {
namespace {
RandomSource fallback;
RandomSource* current = nullptr;
}  // namespace
RandomSource& Source() { return current ? *current : fallback; }
// Borrowed, not owned: the source must stay alive while it is installed.
void SetSource(RandomSource* source) { current = source; }
void InitState(std::uint64_t seed) { Source().InitState(seed); }
float value() { return Source().value(); }
float Range(float min, float max) { return Source().Range(min, max); }
int Range(int min, int max) { return Source().Range(min, max); }
Vector3 insideUnitSphere() { return Source().insideUnitSphere(); }
Vector3 onUnitSphere() { return Source().onUnitSphere(); }
Vector2 insideUnitCircle() { return Source().insideUnitCircle(); }
Quaternion rotation() { return Source().rotation(); }
}  // namespace Random

}  // namespace vexo
