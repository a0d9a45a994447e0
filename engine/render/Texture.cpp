/*
 * Keeps images as tightly packed RGBA8 bytes, created opaque white, copied from memory or decoded
 * from a file.
 */
#include "engine/render/Texture.h"

#include <cstring>
#include <stb_image.h>

#include "engine/scene/AssetDatabase.h"

namespace vexo {

Texture2D::Texture2D(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height) * 4, 255) {}

// Writes outside the image are ignored. The version stays as it is, so call MarkChanged after a
// batch of edits.
void Texture2D::SetPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

// `data` must hold width * height * 4 bytes, without row padding.
std::shared_ptr<Texture2D> Texture2D::FromRGBA8(const std::uint8_t* data, int width, int height) {
  auto t = std::make_shared<Texture2D>(width, height);
  std::memcpy(t->pixels_.data(), data, t->pixels_.size());
  return t;
}

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::string& file) {
  int w = 0, h = 0, n = 0;
  // The final 4 forces RGBA output whatever the file holds; n receives the file's own channel
  // count.
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!data) throw AssetError("cannot read image " + file + ": " + stbi_failure_reason());
  auto t = FromRGBA8(data, w, h);
  stbi_image_free(data);
  return t;
}

}  // namespace vexo
