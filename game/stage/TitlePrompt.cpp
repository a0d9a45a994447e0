/*
 * Starts the automatic login, then waits for the first press and leaves once, for the authored
 * scene or else the first level that is not a tutorial.
 */
#include "game/stage/TitlePrompt.h"

#include "engine/assets/SceneManager.h"
#include "engine/input/Input.h"
#include "game/data/GameManager.h"
#include "game/services/BackendManager.h"
#include "game/stage/SceneLoader.h"

namespace vexo {

bool TitlePrompt::PressedThisFrame() {
  if (Input::anyKeyDown() || Input::GetMouseButtonDown(0)) return true;
  for (const Touch& touch : Input::touches()) {
    // Only a touch that begins now counts, so a finger already resting on the screen does not
    // trigger it.
    if (touch.phase == TouchPhase::Began) return true;
  }
  return false;
}

void TitlePrompt::Start() {
  if (BackendManager::instanceExists) BackendManager::instance->DoAutoLogin();
}

void TitlePrompt::Update() {
  if (leaving_ || !PressedThisFrame()) return;
  std::string scene = stageScene;
  if (scene.empty() && GameManager::instanceExists && GameManager::instance->levelList) {
    for (const auto& level : *GameManager::instance->levelList) {
      if (level && !level->tutorial) {
        scene = level->sceneName;
        break;
      }
    }
  }
  // Returns before leaving_ is set, so a later press can try again once a scene is available.
  if (scene.empty()) return;
  leaving_ = true;
  if (SceneLoader::instanceExists) {
    SceneLoader::instance->LoadScene(scene);
  } else {
    SceneManager::LoadScene(scene);
  }
}

}  // namespace vexo
