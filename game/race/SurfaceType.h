#pragma once
// Which special ground a surface is; the car reads it from the ground under
// it, and course elements and displays ask the car for it.
#include <cstdint>

#include "engine/scene/Reflect.h"

namespace vexo {

enum class SurfaceType : std::int32_t { Base = 0, Ice = 1, Bomb = 2, Reverse = 3, Force = 4 };
VEXO_ENUM(SurfaceType, {SurfaceType::Base, "Base"}, {SurfaceType::Ice, "Ice"}, {SurfaceType::Bomb, "Bomb"},
          {SurfaceType::Reverse, "Reverse"}, {SurfaceType::Force, "Force"})

}  // namespace vexo
