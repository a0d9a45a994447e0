#pragma once
// GL helpers for tests: a render system that may be missing where no GL
// context can be made, and reading the frame back into pixels and a PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace vexo {
class RenderSystem;
class World;
}  // namespace vexo

namespace vexo::test {

// Adds a render system with vsync off to `world`; its screenshots go to
// <build folder>/<screenshotName> (kept for a look). Returns nullptr with the
// reason in `why` where no GL context can be made.
RenderSystem* TryAddRenderSystem(World& world, const std::string& screenshotName, std::string& why);

// The current read framebuffer's w × h pixels from (0, 0), RGBA, bottom row
// first (as GL returns them).
std::vector<std::uint8_t> ReadPixelsRGBA(int width, int height);

// Writes bottom-row-first RGBA pixels to <build folder>/<name> as a PNG,
// top row first as images are stored. False when it cannot be written.
bool WritePixelsPng(const std::string& name, const std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace vexo::test
