#pragma once
// The 32 named physics/render layers and the collision matrix between them:
// a project setting, loaded from assets/settings/layers.json by the app.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace vexo {

struct LayerMask {
  std::uint32_t value = 0xFFFFFFFFu;
  constexpr LayerMask() = default;
  constexpr explicit LayerMask(std::uint32_t v) : value(v) {}
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;

  // -1 for an unknown name.
  static int NameToLayer(const std::string& name);
  static std::string LayerToName(int layer);
  static LayerMask GetMask(std::initializer_list<const char*> names);
};

class Layers {
 public:
  static void SetName(int layer, const std::string& name);
  // Whether bodies on the two layers collide (and triggers see each other).
  static bool Collide(int a, int b);
  static void SetCollide(int a, int b, bool collide);
  static void ResetDefaults();
  static std::uint32_t CollisionMaskOf(int layer);
};

}  // namespace vexo
