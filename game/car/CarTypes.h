#pragma once

namespace vexo {
// Names the car's component types for scene files (with their tick order)
// and registers the surface asset loader.
void RegisterCarTypes();
}  // namespace vexo
