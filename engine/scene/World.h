#pragma once
// The world: every live object, the clock, the random source, the routine
// scheduler, the loaded scenes and the engine systems (physics, input,
// rendering, audio, tweens), and the frame that drives them all:
//
//   1. systems poll input          4. Update, routines, invokes, AfterUpdate
//   2. time advances               5. LateUpdate, AfterLateUpdate
//   3. physics steps: FixedUpdate, 6. Render
//      PhysicsStep (with trigger   7. deferred destroys, EndFrame (scene change)
//      and contact callbacks),
//      routines waiting for it
//
// All of it runs on the main thread. One world is "current"; the static
// accessors (Time::, Random::, GameObject::Find, Physics::...) use it.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

namespace vexo {

// An engine service that hooks into the frame. Owned by the world.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void PollInput() {}
  // After every FixedUpdate of one step; dispatches its callbacks itself.
  virtual void PhysicsStep(float /*dt*/) {}
  // Once per frame after all of its physics steps (there may be none), before
  // Update: interpolated bodies place their transforms here.
  virtual void AfterPhysicsSteps() {}
  virtual void AfterUpdate() {}
  virtual void AfterLateUpdate() {}
  virtual void Render() {}
  virtual void EndFrame() {}
  // Called before the world tears down its objects.
  virtual void Shutdown() {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  void MakeCurrent();

  TimeState& time() { return time_; }
  RandomSource& random() { return random_; }
  RoutineScheduler& routines() { return routines_; }

  // --- systems
  template <typename S>
  S& AddSystem(std::unique_ptr<S> system) {
    S& ref = *system;
    const size_t slot = SystemSlot<S>();
    if (slot >= systemsBySlot_.size()) systemsBySlot_.resize(slot + 1, nullptr);
    systemsBySlot_[slot] = system.get();
    systems_.push_back(std::move(system));
    return ref;
  }
  template <typename S>
  S* GetSystem() const {
    const size_t slot = SystemSlot<S>();
    return slot < systemsBySlot_.size() ? static_cast<S*>(systemsBySlot_[slot]) : nullptr;
  }
  template <typename S, typename... Args>
  S& GetOrAddSystem(Args&&... args) {
    if (S* s = GetSystem<S>()) return *s;
    return AddSystem(std::make_unique<S>(std::forward<Args>(args)...));
  }

  // --- objects
  GameObject* CreateGameObject(const std::string& name, Scene* scene = nullptr);
  void Destroy(Object* object, float delay = 0);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject* object);
  GameObject* Find(const std::string& name) const;
  std::vector<GameObject*> FindWithTag(const std::string& tag) const;
  size_t objectCount() const { return objects_.size(); }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // While suspended, new objects and components get no Awake/OnEnable; the
  // loader builds a whole tree this way, then calls ActivateTree on its roots.
  void SuspendActivation() { ++suspended_; }
  void ResumeActivation() { --suspended_; }
  bool activationSuspended() const { return suspended_ > 0; }
  void ActivateTree(GameObject* root);

  // --- scenes
  Scene* activeScene() const { return activeScene_; }
  Scene* dontDestroyOnLoadScene() const { return ddolScene_; }
  // Adds a new empty scene; `makeActive` makes new objects go into it.
  Scene* CreateScene(const std::string& name, bool makeActive = true);
  void SetActiveScene(Scene* scene) { activeScene_ = scene; }
  // Destroys every object of the scene at once and removes it.
  void UnloadScene(Scene* scene);
  std::vector<Scene*> scenes() const;

  // --- the frame
  // Runs one frame of `realDeltaSeconds` real time (headless runs pass a fixed value).
  void RunFrame(double realDeltaSeconds);
  // Requests that the run ends after this frame (Application::Quit).
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Calls `fn` once at the end of the current frame, after deferred destroys.
  void AtEndOfFrame(std::function<void()> fn) { endOfFrame_.push_back(std::move(fn)); }

  // Tick bookkeeping (used by Component/Behaviour).
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void AwakeComponent(Component& c);

  size_t tickCount(int kind) const;

 private:
  friend class GameObject;
  friend class Transform;

  enum TickKind { kUpdate = 0, kFixedUpdate = 1, kLateUpdate = 2 };
  void AddTicks(Component& c);
  void RemoveTicks(Component& c);
  void FlushTicks(int kind);
  void RunTicks(int kind);
  void ProcessStarts();
  void ProcessTimedDestroys();
  void ProcessDestroys();
  void DestroyObjectNow(GameObject* go, std::vector<GameObject*>& toFree);
  void DestroyComponentNow(Component* c);
  void FreeObject(GameObject* go);
  void DropDeadFromDestroyQueue();
  static size_t NewSystemSlot();
  // A number of its own for each system type, handed out on first use.
  template <typename S>
  static size_t SystemSlot() {
    static const size_t slot = NewSystemSlot();
    return slot;
  }
  void PurgeDestroyedFromPending();
  void PropagateActivation(GameObject* root, bool active);
  void CollectSubtree(GameObject* root, std::vector<GameObject*>& out, bool stopAtInactiveSelf) const;
  void CallSafely(Component& c, void (Component::*hook)(), const char* hookName);

  TimeState time_;
  RandomSource random_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  // Indexed by SystemSlot<S>(): the static accessors (Physics::, Input::, ...)
  // look a system up many times a frame, and a hashed type name costs more
  // than the lookup it serves.
  std::vector<WorldSystem*> systemsBySlot_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<Scene>> sceneStore_;
  Scene* activeScene_ = nullptr;
  Scene* ddolScene_ = nullptr;
  int nextSceneHandle_ = 1;
  int suspended_ = 0;

  std::vector<Component*> ticks_[3];
  std::vector<Component*> pendingTicks_[3];
  bool ticksDirty_[3] = {false, false, false};
  bool iterating_[3] = {false, false, false};
  std::vector<Component*> pendingStarts_;
  std::vector<Object*> destroyQueue_;
  struct TimedDestroy {
    Ref<Object> target;
    double due;
  };
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<std::function<void()>> endOfFrame_;
  std::uint64_t nextSequence_ = 1;
  bool quitRequested_ = false;
  bool tearingDown_ = false;
};

namespace Application {
// Ends the run at the end of the current frame.
void Quit();
}  // namespace Application

}  // namespace vexo
