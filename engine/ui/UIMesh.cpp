/*
 * Makes the CPU-side content the UI draws: RGBA pixel buffers, sprites over them and quads in a
 * mesh. A sprite asset goes from path to PNG file to decoded pixels to a sprite spanning the whole
 * image.
 */
#include "engine/ui/UIMesh.h"

#include <atomic>
#include <cstring>

#include <stb_image.h>

#include "engine/scene/AssetDatabase.h"

namespace vexo {

namespace {
// Ids count up from 1, so a cache keyed by id cannot confuse a new texture with a freed one that
// had the same address.
std::atomic<std::uint64_t> nextTextureId{1};
}

UITexture::UITexture(int width, int height)
    : width_(width), height_(height), id_(nextTextureId++), rowsInUse_(height), pixels_(size_t(width) * size_t(height) * 4) {}

std::shared_ptr<UITexture> UITexture::White() {
  static std::shared_ptr<UITexture> white = [] {
    auto t = std::make_shared<UITexture>(4, 4);
    std::fill(t->pixels().begin(), t->pixels().end(), 255);
    return t;
  }();
  return white;
}

std::shared_ptr<UITexture> UITexture::LoadFile(const std::string& file) {
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load(1);
  // The last argument forces four channels whatever the file holds, which the copy size below
  // relies on.
  unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!data) throw AssetError("cannot read image '" + file + "': " + stbi_failure_reason());
  auto t = std::make_shared<UITexture>(w, h);
  std::memcpy(t->pixels().data(), data, size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return t;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<UITexture> texture, Vector4 border) {
  auto s = std::make_shared<Sprite>();
  // Read the size before the move below empties the pointer.
  s->rect = {0, 0, float(texture->width()), float(texture->height())};
  s->texture = std::move(texture);
  s->border = border;
  return s;
}

std::shared_ptr<const Sprite> Sprite::LoadAsset(const std::string& path) {
  auto file = AssetDatabase::FileOf(path, ".png");
  return FromTexture(UITexture::LoadFile(file.string()));
}

void UIMesh::AddQuad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const Color& c) {
  // Indices are absolute: a quad added after 4 vertices gets 4, 5, 6, 6, 7, 4.
  auto base = std::uint32_t(vertices.size());
  AddVertex({p0.x, p0.y}, {uv0.x, uv0.y}, c);
  AddVertex({p0.x, p1.y}, {uv0.x, uv1.y}, c);
  AddVertex({p1.x, p1.y}, {uv1.x, uv1.y}, c);
  AddVertex({p1.x, p0.y}, {uv1.x, uv0.y}, c);
  indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
}

}  // namespace vexo
