#pragma once
// Scene changes by name. A scene named "Level1" is the file
// assets/scenes/Level1.json (or assets/scenes/<any folder>/Level1.json).
//
//   SceneManager::LoadScene("Main");               // at the end of this frame
//   auto op = SceneManager::LoadSceneAsync("Level1");  // over several frames
//   ... op->isDone(), op->progress(), op->allowSceneActivation = false ...
//
// A change unloads every loaded scene except the DontDestroyOnLoad one, then
// builds the new scene and makes it active; the new objects' Awake/OnEnable run
// once the whole scene is wired. If the new scene cannot be loaded (unknown
// name, broken file) one error line is logged and the current scene stays.
//
// Threading: LoadSceneAsync parses (and loads the assets the file names) on a
// worker thread; building always happens on the main thread. Asset loaders
// must therefore be safe to run off the main thread.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace vexo {

class Scene;
class World;

class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  // 0 → 0.9 while the file is read and checked, 1 once the scene is active.
  // It stays at 0.9 while allowSceneActivation is false.
  float progress() const { return progress_.load(); }
  // When false, the loaded scene waits (at progress 0.9) until it is set to true.
  bool allowSceneActivation = true;
  // Set when the load failed; the current scene stayed.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& sceneName() const { return sceneName_; }
  // Raised on the main thread when the operation finishes (loaded or failed).
  Event<AsyncOperation&> completed;

 private:
  friend class SceneLoadSystem;
  friend class SceneManager;
  std::string sceneName_;
  std::atomic<float> progress_{0};
  bool done_ = false;
  std::string error_;
};

class SceneManager {
 public:
  // Requests a change to scene `name` at the end of the current frame; a later
  // request in the same frame wins. An unknown name logs an error at once.
  static void LoadScene(const std::string& name);
  // Starts loading `name`; it becomes active at the end of a later frame.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // When on, an asynchronous load always finishes on the second frame after
  // its request, the main thread waiting for the worker if need be: a
  // headless run with the same inputs then changes scene on the same frame.
  static void SetFrameExactLoads(bool on);
  static bool FrameExactLoads();
  // The latest asynchronous load still under way (what a loading screen shows), or null.
  static std::shared_ptr<AsyncOperation> PendingLoad();
  // Loads `name` into `world` at once (start-up, tests); throws SceneError on failure
  // and leaves the world's scenes as they were.
  static void LoadSceneNow(World& world, const std::string& name);

  static Scene& GetActiveScene();
  // Loaded scenes, not counting the DontDestroyOnLoad scene.
  static int sceneCount();
  // Raised after a scene has been built and made active (its Awake/OnEnable have run).
  static Event<Scene&>& sceneLoaded();

  // The file of a scene name, or nullopt for an unknown (or unsafe) name.
  static std::optional<std::filesystem::path> FileOfScene(const std::string& name);
};

}  // namespace vexo
