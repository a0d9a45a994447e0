#pragma once

namespace vexo::projectile {

// Names the projectile components for scene files.
void RegisterProjectileTypes();

}  // namespace vexo::projectile
