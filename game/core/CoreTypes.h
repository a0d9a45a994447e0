#pragma once

namespace vexo {

// Names the core components for scene and prefab files: Poolable, PoolManager,
// SelfDesctruction, SelfDisable. Call once at start-up, after RegisterAssetsTypes().
void RegisterCoreTypes();

}  // namespace vexo
