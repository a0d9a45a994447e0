#pragma once
// How the renderer orders what one camera draws, and what GL state a
// material asks for. Kept free of GL so that it can be checked headless.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/Material.h"

namespace vexo {

struct MaterialRenderState {
  bool blend = false;
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::Zero;
  bool zWrite = true;
  float alphaCutoff = -1;  // below 0: no alpha test
  bool premultiply = false;
  bool transparentQueue = false;  // drawn after the opaque queues, far to near
  int queue = RenderQueue::Geometry;
};

MaterialRenderState ResolveRenderState(const Material& m);

struct DrawSortKey {
  int queue = RenderQueue::Geometry;
  std::uintptr_t material = 0;
  std::uintptr_t mesh = 0;
  int subMesh = 0;
  bool receiveShadows = true;
  float distance = 0;  // along the view direction
};

// Opaque queues (<= 2500) come first: by queue, then by state so that equal
// material/mesh pairs are neighbours (one instanced draw each), then near to
// far. The transparent queues follow: by queue, then far to near. Returns
// the number of opaque items.
template <typename T, typename KeyOf>
size_t SortForDrawing(std::vector<T>& items, KeyOf keyOf) {
  auto mid = std::stable_partition(items.begin(), items.end(),
                                   [&](const T& t) { return keyOf(t).queue <= RenderQueue::GeometryLast; });
  std::stable_sort(items.begin(), mid, [&](const T& x, const T& y) {
    const DrawSortKey a = keyOf(x), b = keyOf(y);
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
    if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
    return a.distance < b.distance;
  });
  std::stable_sort(mid, items.end(), [&](const T& x, const T& y) {
    const DrawSortKey a = keyOf(x), b = keyOf(y);
    if (a.queue != b.queue) return a.queue < b.queue;
    return a.distance > b.distance;
  });
  return size_t(mid - items.begin());
}

}  // namespace vexo
