#include "game/core/SceneLoader.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

namespace vexo {

void SceneLoader::Reflect(FieldTable<SceneLoader>& t) { t.Field("loadingScreen", &SceneLoader::loadingScreen); }

void SceneLoader::LoadScene(const std::string& sceneName) {
  Tweens::KillAll();
  SceneManager::LoadScene(sceneName);
}

void SceneLoader::LoadLevelScene(const std::string& sceneName) {
  Tweens::KillAll();
  StartRoutine(LoadAsyncchronously(sceneName));
}

void SceneLoader::LoadLevelSceneOrDirectly(const std::string& sceneName) {
  if (instanceExists) {
    instance->LoadLevelScene(sceneName);
  } else {
    SceneManager::LoadSceneAsync(sceneName);
  }
}

void SceneLoader::SetActiveLoadingScreen(bool active) {
  if (loadingScreen) loadingScreen->SetActive(active);
}

Routine SceneLoader::LoadAsyncchronously(std::string sceneName) {
  auto operation = SceneManager::LoadSceneAsync(sceneName);
  SetActiveLoadingScreen(true);
  while (operation && !operation->isDone()) co_await NextFrame();
  // A load that failed leaves this scene in place: take the loading screen
  // down again instead of covering a scene that is still running.
  if (!operation || operation->failed()) {
    Log::Error("scene '" + sceneName + "' could not be loaded" +
               (operation ? ": " + operation->error() : std::string()));
    SetActiveLoadingScreen(false);
  }
}

}  // namespace vexo
