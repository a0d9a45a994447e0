#pragma once
// CPU-side geometry of the UI: textures, sprites, vertices and the frame's draw
// list. Everything here works without GL; UIRenderer uploads and draws it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace vexo {

// Zero-filled storage from calloc: pages nobody writes are never touched (a
// glyph atlas starts empty and fills from the bottom up).
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) { std::free(p); }
  // Value-initialising is a no-op: calloc's memory is zero already.
  template <class U>
  void construct(U*) {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  bool operator==(const ZeroedAllocator&) const { return true; }
};

// RGBA8 pixels, rows bottom-up (GL order). `version` grows when the pixels change.
class UITexture {
 public:
  using Pixels = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;
  UITexture(int width, int height);
  static std::shared_ptr<UITexture> White();
  // PNG/JPG through stb_image; throws AssetError when unreadable.
  static std::shared_ptr<UITexture> LoadFile(const std::string& file);

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint64_t id() const { return id_; }
  std::uint32_t version() const { return version_; }
  Pixels& pixels() { return pixels_; }
  const Pixels& pixels() const { return pixels_; }
  void MarkChanged() { ++version_; }
  // The rows from the bottom that may hold anything but zeros (all of them
  // unless the owner says less): the renderer sends only these.
  int rowsInUse() const { return rowsInUse_; }
  void SetRowsInUse(int rows) { rowsInUse_ = std::clamp(rows, 0, height_); }
  // Alpha-only textures (the glyph atlas) are sampled as white with this alpha.
  bool alphaOnly = false;

 private:
  int width_, height_;
  std::uint64_t id_;
  std::uint32_t version_ = 1;
  int rowsInUse_;
  Pixels pixels_;
};

// A picture on a texture: a pixel rectangle and the 9-slice border (left, bottom, right, top).
struct Sprite {
  std::shared_ptr<UITexture> texture;
  UIRect rect;
  Vector4 border{0};
  float pixelsPerUnit = 1;  // sprite pixels per canvas unit
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<UITexture> texture, Vector4 border = Vector4(0));
  // Loads "<path>.png" under assets/ (AssetDatabase loader for Sprite).
  static std::shared_ptr<const Sprite> LoadAsset(const std::string& path);
};

struct UIVertex {
  Vector2 position;
  Vector2 uv;
  std::uint8_t rgba[4];
};

inline void PackColor(const Color& c, std::uint8_t out[4]) {
  auto q = [](float v) { return std::uint8_t(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  out[0] = q(c.r);
  out[1] = q(c.g);
  out[2] = q(c.b);
  out[3] = q(c.a);
}

// Geometry of one graphic in its own local space.
struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  void AddVertex(Vector2 p, Vector2 uv, const Color& c) {
    UIVertex v{p, uv, {}};
    PackColor(c, v.rgba);
    vertices.push_back(v);
  }
  // Corners bottom-left to top-right with the matching uv rectangle.
  void AddQuad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const Color& c);
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
  }
};

struct UIDrawCommand {
  const UITexture* texture = nullptr;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  bool clipped = false;
  UIRect clip;  // screen pixels, y up
  // A 3D view inside the UI: drawn by a callback instead of geometry.
  std::function<void(const UIRect& pixelRect)> custom;
  UIRect customRect;
};

// Everything one frame of UI draws, in order, in screen pixels (origin bottom-left).
struct UIDrawList {
  int width = 0, height = 0;
  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UIDrawCommand> commands;
  std::vector<std::shared_ptr<UITexture>> textures;  // keeps textures alive for the frame
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    textures.clear();
  }
};

}  // namespace vexo
