#pragma once
// What a world needs to load the authored car prefabs and the car test track:
// scene, physics, render, audio and asset types, the assets folder and the
// layer settings.
#include <string>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Reflect.h"
#include "game/car/CarTypes.h"
#include "game/sounds/GameSounds.h"

namespace vexo::test {

inline void RegisterAuthoredCarTypes() {
  AssetDatabase::SetRoot(std::string(VEXO_SOURCE_DIR) + "/assets");
  RegisterSceneTypes();
  RegisterPhysicsTypes();
  RegisterRenderTypes();
  RegisterAudioTypes();
  RegisterGameSounds();
  RegisterAssetsTypes();
  RegisterCarTypes();
  LoadPhysicsSettings();
}

}  // namespace vexo::test
