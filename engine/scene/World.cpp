/*
 * Runs the life of components and the frame that drives them. A component goes from Awake and
 * OnEnable through a queue for Start into the tick lists; destruction runs OnDisable and
 * OnDestroy, marks the object, then releases its memory. The pending and tick lists hold raw
 * pointers, so entries of a destroyed component have to be dropped or nulled before its memory
 * goes. Hooks may enable, disable or destroy things in the middle of a walk, so new ticks and
 * Destroy calls are queued and applied at set points of RunFrame.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/core/Log.h"

namespace vexo {

namespace {
World* currentWorld = nullptr;
}

World* World::Current() { return currentWorld; }

// The counter is shared by the whole process, so a system type has the same index in each world; a
// world without that system has null there or a shorter table.
size_t World::NewSystemSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

void World::MakeCurrent() {
  currentWorld = this;
  Time::Bind(&time_);
  Random::SetSource(&random_);
}

namespace Application {
void Quit() {
  if (World* w = World::Current()) w->RequestQuit();
}
}  // namespace Application

World::World() {
  ddolScene_ = CreateScene("DontDestroyOnLoad", false);
  activeScene_ = CreateScene("Untitled", true);
  MakeCurrent();
}

World::~World() {
  // The hooks below may use the static accessors, which have to reach this world and not another
  // one.
  MakeCurrent();
  tearingDown_ = true;
  for (auto& s : systems_) s->Shutdown();
  // Destroy every root with callbacks, as quitting does in a mature engine.
  std::vector<GameObject*> roots;
  for (auto& go : objects_) {
    // Roots are enough, since DestroyObjectNow takes the whole subtree.
    if (!go->transform()->parent() && !go->destroyed_) roots.push_back(go.get());
  }
  std::vector<GameObject*> toFree;
  for (GameObject* go : roots) DestroyObjectNow(go, toFree);
  PurgeDestroyedFromPending();
  for (GameObject* go : toFree) FreeObject(go);
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g; });
  routines_.Clear();
  objects_.clear();
  // Systems go last: components unregister from them while being destroyed.
  while (!systems_.empty()) systems_.pop_back();
  // A hook may have made another world current in the meantime; its bindings are then left alone.
  if (currentWorld == this) {
    currentWorld = nullptr;
    Time::Bind(nullptr);
    Random::SetSource(nullptr);
  }
}

// --- objects ------------------------------------------------------------------

GameObject* World::CreateGameObject(const std::string& name, Scene* scene) {
  auto go = std::unique_ptr<GameObject>(new GameObject(*this, scene ? scene : activeScene_, name));
  // The index push_back is about to fill; FreeObject uses it to find the slot without a search.
  go->worldIndex_ = objects_.size();
  GameObject* raw = go.get();
  objects_.push_back(std::move(go));
  // The transform is awoken with the object; nothing else to do for it.
  if (!activationSuspended()) raw->transform()->awoken_ = true;
  return raw;
}

GameObject* World::Find(const std::string& name) const {
  for (auto& go : objects_) {
    if (go && !go->destroyed_ && go->name() == name && go->activeInHierarchy()) return go.get();
  }
  return nullptr;
}

std::vector<GameObject*> World::FindWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (auto& go : objects_) {
    if (go && !go->destroyed_ && go->tag() == tag && go->activeInHierarchy()) out.push_back(go.get());
  }
  return out;
}

// Only queues the object: it stays usable until ProcessDestroys runs late in the frame. A delay
// counts in scaled time, so a call at time 2.0 with delay 1.5 falls due at 3.5.
void World::Destroy(Object* object, float delay) {
  if (!object || !object->IsAlive()) return;
  if (delay > 0) {
    timedDestroys_.push_back({Ref<Object>(object), time_.time + delay});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    // The flag keeps a second Destroy in the same frame from listing the object twice.
    if (go->destroyQueued_) return;
    go->destroyQueued_ = true;
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->destroyQueued_) return;
    if (dynamic_cast<Transform*>(c)) throw std::logic_error("a Transform cannot be destroyed; destroy its GameObject");
    c->destroyQueued_ = true;
  }
  destroyQueue_.push_back(object);
}

void World::DestroyImmediate(Object* object) {
  if (!object || !object->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    std::vector<GameObject*> toFree;
    DestroyObjectNow(go, toFree);
    // Both cleanups read flags inside the dead objects, so they have to come before FreeObject
    // releases them.
    PurgeDestroyedFromPending();
    DropDeadFromDestroyQueue();
    for (GameObject* g : toFree) FreeObject(g);
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g; });
    // Compacting shifts later objects down: with A, B, C and B freed, C moves from index 2 to 1.
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(c);
  }
  // A component is already freed here; the erase compares pointer values and does not dereference
  // them.
  std::erase(destroyQueue_, object);
}

void World::DontDestroyOnLoad(GameObject* go) {
  // Passing a child moves its whole tree, from the topmost parent down, inactive objects included.
  Transform* root = go->transform()->root();
  std::vector<GameObject*> subtree;
  CollectSubtree(root->gameObject(), subtree, false);
  for (GameObject* g : subtree) g->scene_ = ddolScene_;
}

// Lists parents before children, depth first and in sibling order: a root with children A (holding
// A1) and B gives root, A, A1, B. With stopAtInactiveSelf, an inactive object is left out together
// with everything below it, but the root itself is not tested.
void World::CollectSubtree(GameObject* root, std::vector<GameObject*>& out, bool stopAtInactiveSelf) const {
  std::vector<Transform*> stack{root->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    GameObject* go = t->gameObject();
    if (stopAtInactiveSelf && go != root && !go->activeSelf_) continue;
    out.push_back(go);
    const auto& kids = t->children();
    // Pushed in reverse so that the first child is popped first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

// A hook that throws a std::exception is logged and the caller carries on, with the state flags it
// set before the call still in place.
void World::CallSafely(Component& c, void (Component::*hook)(), const char* hookName) {
  try {
    (c.*hook)();
  } catch (const std::exception& e) {
    Log::Error(std::string(hookName) + " of " + (c.type_ ? c.type_->name : "?") + " on '" +
               (c.gameObject_ ? c.gameObject_->name() : "?") + "' failed: " + e.what());
  }
}

void World::AwakeComponent(Component& c) {
  if (c.awoken_ || c.destroyed_) return;
  // Set before the call, so activation triggered from inside Awake cannot run it a second time.
  c.awoken_ = true;
  CallSafely(c, &Component::Awake, "Awake");
}

// The first enable queues the component for Start and ProcessStarts adds its ticks afterwards;
// later enables add the ticks directly. pendingStart_ prevents a second queue entry when it is
// switched off and on before Start.
void World::EnableComponent(Component& c) {
  if (c.enabledCalled_ || c.destroyed_) return;
  c.enabledCalled_ = true;
  CallSafely(c, &Component::OnEnable, "OnEnable");
  if (!c.enabledCalled_) return;  // disabled again inside OnEnable
  if (c.started_) {
    AddTicks(c);
  } else if (!c.pendingStart_) {
    c.pendingStart_ = true;
    pendingStarts_.push_back(&c);
  }
}

void World::DisableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  // An entry in pendingStarts_ is left where it is; ProcessStarts skips it while this flag is
  // false.
  c.enabledCalled_ = false;
  RemoveTicks(c);
  CallSafely(c, &Component::OnDisable, "OnDisable");
}

void World::ActivateTree(GameObject* root) {
  if (!root->activeInHierarchy()) {
    // Still awake nothing, but transforms count as awoken so that later activation works.
    return;
  }
  PropagateActivation(root, true);
}

void World::PropagateActivation(GameObject* root, bool active) {
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree, true);
  // Held through Ref because a hook may destroy an object further down the list, and a raw pointer
  // would then dangle.
  std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());
  for (auto& ref : refs) {
    GameObject* go = ref.get();
    if (!go) continue;
    if (active) {
      if (!go->activeInHierarchy()) continue;
      // Walked by index because a hook may add components and move the storage. Each component
      // gets Awake and then OnEnable before the next one is reached.
      for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
          if (dynamic_cast<Transform*>(c)) {
            c->awoken_ = true;
            continue;
          }
          AwakeComponent(*c);
        }
        // Awake may have deactivated the object; the remaining components then wait for the next
        // activation.
        if (!go->activeInHierarchy()) break;
        if (c->enabled() && !c->destroyed_ && !dynamic_cast<Transform*>(c)) EnableComponent(*c);
      }
    } else {
      // An earlier OnDisable may have made this object active again.
      if (go->activeInHierarchy()) continue;
      for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        DisableComponent(*c);
        // Deactivating the object also stops routines, which DisableComponent alone does not do.
        routines_.StopAll(c);
      }
    }
  }
}

// --- ticks -----------------------------------------------------------------------

void World::AddTicks(Component& c) {
  const TypeInfo* t = c.type_;
  if (!t) return;
  const bool wants[3] = {t->hasUpdate, t->hasFixedUpdate, t->hasLateUpdate};
  for (int k = 0; k < 3; ++k) {
    // tickSlot_ is -1 when the component is not listed, -2 while it waits in pendingTicks_, -3
    // while FlushTicks merges it, and otherwise its index in ticks_.
    if (!wants[k] || c.tickSlot_[k] != -1) continue;
    c.tickSlot_[k] = -2;  // pending
    pendingTicks_[k].push_back(&c);
    ticksDirty_[k] = true;
  }
}

void World::RemoveTicks(Component& c) {
  for (int k = 0; k < 3; ++k) {
    int slot = c.tickSlot_[k];
    if (slot >= 0) {
      // Nulled and not erased, so a RunTicks walk in progress keeps its indexes and simply skips
      // the entry.
      ticks_[k][size_t(slot)] = nullptr;
      ticksDirty_[k] = true;
    }
    // A pending entry stays in pendingTicks_ with slot -1; FlushTicks skips it
    // (erasing here would make mass destruction quadratic).
    c.tickSlot_[k] = -1;
  }
}

void World::FlushTicks(int k) {
  // Compacting during a walk would shift entries under the loop, so it waits for a later flush.
  if (!ticksDirty_[k] || iterating_[k]) return;
  auto& list = ticks_[k];
  std::erase(list, nullptr);
  if (!pendingTicks_[k].empty()) {
    for (Component* c : pendingTicks_[k]) {
      // Enabling, disabling and enabling again before a flush leaves two entries with slot -2; the
      // first one sets -3, so the second is skipped here.
      if (c->tickSlot_[k] != -2) continue;  // removed again, or listed twice
      c->tickSlot_[k] = -3;
      list.push_back(c);
    }
    pendingTicks_[k].clear();
    auto less = [](const Component* a, const Component* b) {
      int oa = a->type_->executionOrder, ob = b->type_->executionOrder;
      // Lower execution order runs first, and sequence_ settles ties, so -10 comes before 0
      // whatever the sequence.
      return oa != ob ? oa < ob : a->sequence_ < b->sequence_;
    };
    if (!std::is_sorted(list.begin(), list.end(), less)) std::stable_sort(list.begin(), list.end(), less);
  }
  // Erasing and sorting move entries, so the slots that RemoveTicks relies on are numbered afresh.
  for (size_t i = 0; i < list.size(); ++i) list[i]->tickSlot_[k] = int(i);
  ticksDirty_[k] = false;
}

void World::RunTicks(int k) {
  FlushTicks(k);
  iterating_[k] = true;
  auto& list = ticks_[k];
  // The list cannot grow during the walk: a component enabled by a tick goes to pendingTicks_ and
  // first runs at the next RunTicks of this kind.
  const size_t n = list.size();
  static void (Component::*const hooks[3])() = {&Component::Update, &Component::FixedUpdate,
                                                &Component::LateUpdate};
  static const char* names[3] = {"Update", "FixedUpdate", "LateUpdate"};
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    try {
      (c->*hooks[k])();
    } catch (const std::exception& e) {
      Log::Error(std::string(names[k]) + " of " + c->type_->name + " on '" + c->gameObject_->name() +
                 "' failed: " + e.what());
    }
  }
  iterating_[k] = false;
}

size_t World::tickCount(int kind) const {
  size_t n = 0;
  for (Component* c : pendingTicks_[kind]) n += c->tickSlot_[kind] == -2 ? 1 : 0;
  for (Component* c : ticks_[kind]) n += c ? 1 : 0;
  return n;
}

void World::ProcessStarts() {
  // Repeats until the queue is empty, so a component enabled by another's Start gets its own Start
  // in the same call.
  while (!pendingStarts_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingStarts_);
    // The sort is stable, so components of equal execution order start in the order they were
    // enabled.
    std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
      return a->type_->executionOrder < b->type_->executionOrder;
    });
    // Cleared for the whole batch first, so a component switched off now can be queued again by a
    // later enable. If it ends up in both lists, started_ stops a second Start.
    for (Component* c : batch) c->pendingStart_ = false;
    for (Component* c : batch) {
      if (c->destroyed_ || c->started_ || !c->enabledCalled_) continue;
      c->started_ = true;
      CallSafely(*c, &Component::Start, "Start");
      // Ticks are added only after Start, so Update cannot come before it.
      if (c->enabledCalled_ && !c->destroyed_) AddTicks(*c);
    }
  }
}

// --- destruction -----------------------------------------------------------------

void World::ProcessTimedDestroys() {
  if (timedDestroys_.empty()) return;
  std::vector<TimedDestroy> due;
  for (auto& td : timedDestroys_) {
    // The margin absorbs rounding in the summed time: in doubles, ten steps of 0.1 add up to
    // 0.9999999999999999, which still counts as due at 1.0.
    if (td.target && time_.time + 1e-9 >= td.due) due.push_back(td);
  }
  std::erase_if(timedDestroys_, [&](const TimedDestroy& td) { return !td.target || time_.time + 1e-9 >= td.due; });
  for (auto& td : due) {
    if (td.target) Destroy(td.target.get(), 0);
  }
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  DisableComponent(*c);
  routines_.StopAll(c);
  if (c->awoken_) CallSafely(*c, &Component::OnDestroy, "OnDestroy");
  // OnDestroy ran after DisableComponent and may have enabled the component again, so its slots
  // are cleared once more.
  RemoveTicks(*c);
  c->destroyed_ = true;
  c->MarkDestroyed();
  PurgeDestroyedFromPending();
  GameObject* go = c->gameObject_;
  auto& list = go->components_;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == c) {
      // Moved out first, so the destructor runs when the list no longer contains the component.
      std::unique_ptr<Component> dying = std::move(list[i]);
      list.erase(list.begin() + long(i));
      break;
    }
  }
}

// Runs the hooks and marks the subtree but frees nothing: the caller has to purge the pending
// lists and then pass toFree to FreeObject. Marking comes last, so hooks of the whole subtree run
// before any of its objects is marked here.
void World::DestroyObjectNow(GameObject* root, std::vector<GameObject*>& toFree) {
  if (root->destroyed_) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree, false);
  // OnDisable for everything that is still enabled, then OnDestroy.
  for (GameObject* go : subtree) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      DisableComponent(*c);
      routines_.StopAll(c);
    }
  }
  for (GameObject* go : subtree) {
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->destroyed_) continue;
      // A component that was never awoken gets no OnDestroy.
      if (c->awoken_ && !dynamic_cast<Transform*>(c)) CallSafely(*c, &Component::OnDestroy, "OnDestroy");
      RemoveTicks(*c);
    }
  }
  for (GameObject* go : subtree) {
    for (auto& c : go->components_) {
      c->destroyed_ = true;
      c->MarkDestroyed();
    }
    go->destroyed_ = true;
    go->MarkDestroyed();
    toFree.push_back(go);
  }
  Transform* t = root->transform();
  // Only the root is unlinked; links inside the subtree disappear with it.
  if (t->parent_) {
    std::erase(t->parent_->children_, t);
    t->parent_ = nullptr;
  }
}

void World::PurgeDestroyedFromPending() {
  auto dead = [](const Component* c) { return c->destroyed_; };
  // ticks_ needs no such pass, because RemoveTicks has already nulled the entries there.
  std::erase_if(pendingStarts_, dead);
  for (auto& pending : pendingTicks_) std::erase_if(pending, dead);
}

void World::DropDeadFromDestroyQueue() {
  // Objects (or components of objects) queued by Destroy and then destroyed
  // at once with their scene or parent: their memory is about to go.
  std::erase_if(destroyQueue_, [](Object* o) { return !o || !o->IsAlive(); });
}

void World::FreeObject(GameObject* go) {
  // The stored index is only a hint and is checked against the pointer; if it is stale, the slot
  // is searched for. Slots are emptied, not erased, so other indexes hold until the caller
  // compacts the list.
  size_t i = go->worldIndex_;
  if (i < objects_.size() && objects_[i].get() == go) {
    objects_[i].reset();
  } else {
    for (auto& slot : objects_) {
      if (slot.get() == go) slot.reset();
    }
  }
}

void World::ProcessDestroys() {
  if (destroyQueue_.empty()) return;
  std::vector<GameObject*> toFree;
  // OnDestroy may queue further objects, so batches repeat until none are left. Objects are freed
  // after the loop because a batch can hold both a parent and its child: the child is destroyed
  // with the parent and must still be readable to be skipped.
  while (!destroyQueue_.empty()) {
    std::vector<Object*> batch;
    batch.swap(destroyQueue_);
    for (Object* o : batch) {
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        if (!go->destroyed_) DestroyObjectNow(go, toFree);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (!c->destroyed_ && c->gameObject_ && !c->gameObject_->destroyed_) DestroyComponentNow(c);
      }
    }
  }
  PurgeDestroyedFromPending();
  for (GameObject* go : toFree) FreeObject(go);
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g; });
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
}

// --- scenes ----------------------------------------------------------------------

Scene* World::CreateScene(const std::string& name, bool makeActive) {
  sceneStore_.push_back(std::make_unique<Scene>(*this, name, nextSceneHandle_++));
  Scene* s = sceneStore_.back().get();
  if (makeActive) activeScene_ = s;
  return s;
}

void World::UnloadScene(Scene* scene) {
  if (!scene || scene == ddolScene_) return;
  std::vector<GameObject*> toFree;
  for (GameObject* root : scene->GetRootGameObjects()) DestroyObjectNow(root, toFree);
  PurgeDestroyedFromPending();
  DropDeadFromDestroyQueue();
  for (GameObject* go : toFree) FreeObject(go);
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g; });
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
  scene->loaded_ = false;
  // Noted before the erase below, which deletes the scene.
  bool wasActive = activeScene_ == scene;
  std::erase_if(sceneStore_, [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
  if (wasActive) {
    activeScene_ = nullptr;
    // There is no early exit, so the most recently created remaining scene becomes active: with A,
    // B and C, unloading an active A selects C.
    for (auto& s : sceneStore_) {
      if (s.get() != ddolScene_) activeScene_ = s.get();
    }
    if (!activeScene_) activeScene_ = CreateScene("Untitled", true);
  }
}

std::vector<Scene*> World::scenes() const {
  std::vector<Scene*> out;
  for (auto& s : sceneStore_) out.push_back(s.get());
  return out;
}

// --- the frame -------------------------------------------------------------------

void World::RunFrame(double realDeltaSeconds) {
  MakeCurrent();
  time_.frameCount++;

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PollInput();

  // Negative time counts as zero and long frames are capped: with a maximum of 0.1, a 0.5 second
  // frame advances the game by 0.1, while realtime still gets the full 0.5.
  const double unscaled = std::min<double>(std::max(0.0, realDeltaSeconds), time_.maximumDeltaTime);
  const double scaled = unscaled * double(time_.timeScale);
  time_.unscaledDeltaTime = float(unscaled);
  time_.deltaTime = float(scaled);
  time_.unscaledTime += unscaled;
  time_.realtime += std::max(0.0, realDeltaSeconds);
  time_.time += scaled;

  // Start has to run before the first FixedUpdate; the second call below does the same before
  // Update for components enabled during the physics steps.
  ProcessStarts();

  // Systems are walked by index: a callback may add one (a tween started by a
  // trigger creates the tween system), which moves the list.
  time_.fixedAccumulator += scaled;
  const double step = time_.fixedDeltaTime;
  // With a step of 0.02, an accumulated 0.05 runs two steps and carries 0.01 into the next frame.
  // The margin lets a sum that rounding left just short of a step still count as one.
  while (time_.fixedAccumulator >= step - 1e-7) {
    time_.fixedAccumulator -= step;
    time_.fixedTime += step;
    time_.inFixedTimeStep = true;
    RunTicks(kFixedUpdate);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep(float(step));
    time_.fixedStepCount++;
    routines_.ResumeAfterFixedStep();
    time_.inFixedTimeStep = false;
  }
  // The margin above can leave a tiny negative remainder.
  if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterPhysicsSteps();

  ProcessStarts();
  RunTicks(kUpdate);
  routines_.ResumeAfterUpdate();
  routines_.FireInvokes();
  ProcessTimedDestroys();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterUpdate();

  RunTicks(kLateUpdate);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterLateUpdate();

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();

  ProcessDestroys();
  // Moved out first, so a callback that registers another one puts it in the next frame's list.
  auto endCalls = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (auto& fn : endCalls) fn();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();
  // Catches what the callbacks and EndFrame queued, so it does not survive into the next frame.
  ProcessDestroys();
}

}  // namespace vexo
