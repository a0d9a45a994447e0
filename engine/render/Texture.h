#pragma once
// RGBA8 image in memory; the renderer uploads it on first use (and again
// after MarkChanged). Loaded from "<path>.png" as an asset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexo {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture2D {
 public:
  Texture2D() = default;
  Texture2D(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows from the top, 4 bytes per pixel.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& pixels() { return pixels_; }
  void SetPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  void MarkChanged() { ++version_; }
  std::uint64_t version() const { return version_; }

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  bool mipmaps = true;
  std::string name;

  // Throws AssetError when the file is missing or not an image.
  static std::shared_ptr<Texture2D> LoadPng(const std::string& file);
  static std::shared_ptr<Texture2D> FromRGBA8(const std::uint8_t* data, int width, int height);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = 1;
};

}  // namespace vexo
