/*
 * Lets a test carry on when no GL context can be made, and turns a drawn frame into bytes or a PNG
 * in the build folder. The vector from the pixel read can go straight to the PNG writer, which
 * expects the same bottom-up rows.
 */
#include "tests/kit/gl/GLKit.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"

namespace vexo::test {

RenderSystem* TryAddRenderSystem(World& world, const std::string& screenshotName, std::string& why) {
  RenderOptions options;
  options.vsync = false;
  options.screenshotPath = (std::filesystem::path(VEXO_BINARY_DIR) / screenshotName).string();
  try {
    return &world.AddSystem(std::make_unique<RenderSystem>(world, options));
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
}

std::vector<std::uint8_t> ReadPixelsRGBA(int width, int height) {
  std::vector<std::uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
  // Four bytes per pixel keep each row on GL's default 4-byte pack alignment, so no padding goes
  // past the vector's end.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

bool WritePixelsPng(const std::string& name, const std::vector<std::uint8_t>& rgba, int width, int height) {
  const size_t row = size_t(width) * 4;
  std::vector<std::uint8_t> flipped(rgba.size());
  for (int y = 0; y < height; ++y) {
    // With height 3, output row 0 comes from source row 2 and row 2 from source row 0.
    std::copy_n(&rgba[size_t(height - 1 - y) * row], row, &flipped[size_t(y) * row]);
  }
  const std::string path = (std::filesystem::path(VEXO_BINARY_DIR) / name).string();
  return stbi_write_png(path.c_str(), width, height, 4, flipped.data(), int(row)) != 0;
}

}  // namespace vexo::test
