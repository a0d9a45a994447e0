#pragma once
// The assets module: scene and prefab files, Instantiate, scene changes, data
// assets and validation.
#include "engine/assets/AssetValidation.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/SceneTemplate.h"

namespace vexo {

// Registers the prefab loader (and the scene module's Transform). Call once at start-up.
void RegisterAssetsTypes();

}  // namespace vexo
