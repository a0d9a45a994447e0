/*
 * Keeps one process-wide table of 32 layer names and a collision matrix with one 32-bit row per
 * layer. Name lookups turn into bit positions, and bit b of row a tells whether layers a and b
 * collide.
 */
#include "engine/scene/Layers.h"

#include <stdexcept>

namespace vexo {

namespace {
struct Table {
  std::array<std::string, 32> names;
  std::array<std::uint32_t, 32> matrix;
  Table() { Reset(); }
  void Reset() {
    names.fill("");
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    // Every pair collides until told otherwise.
    matrix.fill(0xFFFFFFFFu);
  }
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  for (int i = 0; i < 32; ++i) {
    // Unnamed layers hold an empty string, so an empty name must not match. With duplicate names
    // the lowest layer wins.
    if (!name.empty() && table().names[size_t(i)] == name) return i;
  }
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer > 31) return "";
  return table().names[size_t(layer)];
}

LayerMask LayerMask::GetMask(std::initializer_list<const char*> names) {
  std::uint32_t v = 0;
  for (const char* n : names) {
    int l = NameToLayer(n);
    // Unknown names are left out silently. With the default names, "Default" and "UI" give 1 | 32
    // = 33.
    if (l >= 0) v |= 1u << l;
  }
  return LayerMask(v);
}

void Layers::SetName(int layer, const std::string& name) {
  if (layer < 0 || layer > 31) throw std::out_of_range("layer must be 0..31");
  table().names[size_t(layer)] = name;
}

bool Layers::Collide(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (table().matrix[size_t(a)] >> b) & 1u;
}

void Layers::SetCollide(int a, int b, bool collide) {
  auto& m = table().matrix;
  if (collide) {
    // Both rows are written, so Collide gives the same answer whichever way round the layers are
    // passed.
    m[size_t(a)] |= 1u << b;
    m[size_t(b)] |= 1u << a;
  } else {
    m[size_t(a)] &= ~(1u << b);
    m[size_t(b)] &= ~(1u << a);
  }
}

void Layers::ResetDefaults() { table().Reset(); }

std::uint32_t Layers::CollisionMaskOf(int layer) {
  if (layer < 0 || layer > 31) return 0;
  return table().matrix[size_t(layer)];
}

}  // namespace vexo
