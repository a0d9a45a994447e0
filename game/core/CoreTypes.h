#pragma once

namespace vexo {

// Names the core components for scene and prefab files: Poolable, PoolManager,
// SelfDesctruction, SelfDisable,
// UI3DMesh. Call once at start-up, after RegisterAssetsTypes().
void RegisterCoreTypes();

}  // namespace vexo
