#pragma once
// Changes scenes behind a loading screen. Each scene that starts loads has its
// own loader; the loading screen stays up until the scene change removes it.
#include <string>

#include "engine/scene/Reflect.h"
#include "game/core/Singleton.h"

namespace vexo {

class SceneLoader : public Singleton<SceneLoader> {
 public:
  static void Reflect(FieldTable<SceneLoader>& t);

  // Stops every tween, then changes the scene at the end of this frame.
  void LoadScene(const std::string& sceneName);
  // Stops every tween, then loads the scene asynchronously behind the loading screen.
  void LoadLevelScene(const std::string& sceneName);
  void SetActiveLoadingScreen(bool active);
  // Through this scene's loader when it has one, else a plain asynchronous load.
  static void LoadLevelSceneOrDirectly(const std::string& sceneName);

  // --- authored
  Ref<GameObject> loadingScreen;  // full-screen picture, hidden at first

 private:
  Routine LoadAsyncchronously(std::string sceneName);
};

}  // namespace vexo
