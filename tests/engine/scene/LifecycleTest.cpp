/*
 * Pins down the order in which a World calls the hooks of its components, through first frames,
 * activation changes, destruction and exceptions. Recorder components append a line per hook to
 * the fixture's log, which they reach through a global pointer. A test makes objects, runs frames
 * and compares the lines taken since the last check, so an extra or missing hook fails as well as
 * a misplaced one. The last test leaves the fixture aside and adds systems to a World of its own
 * while it is stepping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

using namespace vexo;

namespace {

// Set for the length of a fixture test. Hooks that run while it is null, such as those during the
// teardown of the world, are dropped.
std::vector<std::string>* journal = nullptr;
std::string nextLabel = "?";  // Awake runs inside AddComponent, so the label comes first

// Logs every hook as "<name>.<Hook>".
class Recorder : public Behaviour {
 public:
  // Copied when the component is constructed, so later changes to nextLabel do not rename it.
  std::string label = nextLabel;
  std::function<void(Recorder&)> onUpdate;
  void Log(const char* hook) {
    if (journal) journal->push_back(label + "." + hook);
  }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override {
    Log("Update");
    if (onUpdate) {
      // Runs a copy, because the callback may clear or replace onUpdate; without it the function
      // would destroy itself and its captures while running.
      auto fn = onUpdate;
      fn(*this);
    }
  }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
};

// Same hooks, but runs before Recorder.
class EarlyRecorder : public Recorder {};

class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override {
    journal = &log;
    RegisterComponent<Recorder>("Recorder");
    // A lower number runs earlier; Recorder is registered without one and comes after -100.
    RegisterComponent<EarlyRecorder>("EarlyRecorder", -100);
  }
  void TearDown() override { journal = nullptr; }

  template <typename T = Recorder>
  T* Make(const std::string& name, GameObject* parent = nullptr) {
    // The parent is set before the component is added, so Awake and OnEnable already see the final
    // place in the hierarchy.
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform());
    nextLabel = name;
    auto* r = go->AddComponent<T>();
    // Back to "?", so that a Recorder added without a label stands out in the log.
    nextLabel = "?";
    return r;
  }
  // Hands over the lines so far and leaves the log empty, so each check sees just what happened
  // since the one before.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
  // Zero-length frames run no physics step, which keeps the expected lists short.
  void Frame() { world.RunFrame(0); }

  // Declared before world and so destroyed after it.
  std::vector<std::string> log;
  World world;
};

using Lines = std::vector<std::string>;

// Awake and OnEnable run inside AddComponent, while Start waits for the next frame and comes
// before its physics step. The second frame shows that Start does not repeat.
TEST_F(LifecycleTest, FirstFramesRunHooksInOrder) {
  Make("a");
  EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable"}));
  world.RunFrame(0.02);  // exactly one physics step
  EXPECT_EQ(Take(), (Lines{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  Frame();
  EXPECT_EQ(Take(), (Lines{"a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ActivationChangesOnSelfAndParent) {
  Recorder* parent = Make("p");
  Recorder* child = Make("c", parent->gameObject());
  Frame();
  Take();

  // The steps build on each other: each one starts from the active and enabled flags that the
  // earlier ones left, so their order matters.
  struct Step {
    std::function<void()> action;
    Lines expected;
  } steps[] = {
      {[&] { parent->gameObject()->SetActive(false); }, {"p.OnDisable", "c.OnDisable"}},
      // The child is inactive through its parent; toggling itself changes nothing visible.
      {[&] { child->gameObject()->SetActive(false); }, {}},
      {[&] { parent->gameObject()->SetActive(true); }, {"p.OnEnable"}},
      {[&] { child->gameObject()->SetActive(true); }, {"c.OnEnable"}},
      {[&] { child->SetEnabled(false); }, {"c.OnDisable"}},
      {[&] { child->SetEnabled(false); }, {}},
      {[&] { child->SetEnabled(true); }, {"c.OnEnable"}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].action();
    EXPECT_EQ(Take(), steps[i].expected) << "step " << i;
  }
  // Each hook runs for all components before the next hook begins, and switching off and on again
  // has not brought back Start.
  Frame();
  EXPECT_EQ(Take(), (Lines{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"}));
}

// A component added to an inactive object gets no hook at all, not even Awake, until the object
// becomes active. Start then still waits for a frame, and a second activation brings OnEnable
// without Awake.
TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivationOnly) {
  GameObject* go = GameObject::Create("x");
  go->SetActive(false);
  nextLabel = "x";
  go->AddComponent<Recorder>();
  nextLabel = "?";
  Frame();
  EXPECT_EQ(Take(), Lines{});
  go->SetActive(true);
  EXPECT_EQ(Take(), (Lines{"x.Awake", "x.OnEnable"}));
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Take(), (Lines{"x.OnDisable", "x.OnEnable"}));
  Frame();
  EXPECT_EQ(Take(), (Lines{"x.Start", "x.Update", "x.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyDuringUpdateTakesEffectAtEndOfFrame) {
  Recorder* a = Make("a");
  Recorder* b = Make("b");
  Frame();
  Take();
  // A Ref tests false once its object is destroyed, so it can be checked where the plain pointer b
  // no longer may be used.
  Ref<Recorder> bRef = b;
  a->onUpdate = [&](Recorder&) { Destroy(b->gameObject()); };
  Frame();
  // b still ticks in the frame it was destroyed in, then goes away.
  EXPECT_EQ(Take(), (Lines{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "b.OnDisable", "b.OnDestroy"}));
  EXPECT_FALSE(bRef);
  // Cleared before the next frame, since b now points to a destroyed object and the callback would
  // use it again.
  a->onUpdate = nullptr;
  Frame();
  EXPECT_EQ(Take(), (Lines{"a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAParentDestroysChildrenAndSelfDestroyIsSafe) {
  Recorder* p = Make("p");
  Recorder* c = Make("c", p->gameObject());
  Frame();
  Take();
  Ref<GameObject> childObject = c->gameObject();
  p->onUpdate = [](Recorder& self) { Destroy(self.gameObject()); };
  Frame();
  // The whole tree is disabled before the first OnDestroy, parent before child in both passes.
  Lines got = Take();
  EXPECT_EQ(got, (Lines{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate", "p.OnDisable", "c.OnDisable",
                      "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_FALSE(childObject);
  EXPECT_EQ(world.objectCount(), 0u);
}

// Destroy queues an object until the end of the frame; when its scene is
// unloaded or its parent destroyed at once before then, the queue must not
// keep it (under AddressSanitizer a stale entry is a use after free).
TEST_F(LifecycleTest, QueuedDestroysOfObjectsFreedEarlierLeaveNothingBehind) {
  Scene* first = world.CreateScene("First", true);
  Recorder* inScene = Make("inScene");
  // Queues a whole object here and a lone component on the next line, then unloads the scene
  // before a frame has ended.
  Destroy(inScene->gameObject());
  Destroy(Make("other")->gameObject()->GetComponent<Recorder>());
  world.UnloadScene(first);
  world.CreateScene("Second", true);
  Recorder* parent = Make("parent");
  Recorder* child = Make("child", parent->gameObject());
  // The child is queued twice, as an object and as a component; destroying the parent at once then
  // takes both away with it.
  Destroy(child->gameObject());
  Destroy(child);
  DestroyImmediate(parent->gameObject());
  // The end of this frame works through the queue, which is where a leftover entry would be
  // touched.
  Frame();
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(LifecycleTest, ObjectsMadeDuringUpdateStartNextFrame) {
  Recorder* a = Make("a");
  Frame();
  Take();
  a->onUpdate = [&](Recorder& self) {
    // Removes itself first, so that a single "n" is made and the second frame has no further
    // additions.
    self.onUpdate = nullptr;
    Make("n");
  };
  Frame();
  // Make runs Awake and OnEnable at once, in the middle of a's Update, but the new object gets
  // neither Start nor LateUpdate in this frame.
  EXPECT_EQ(Take(), (Lines{"a.Update", "n.Awake", "n.OnEnable", "a.LateUpdate"}));
  Frame();
  EXPECT_EQ(Take(), (Lines{"n.Start", "a.Update", "n.Update", "a.LateUpdate", "n.LateUpdate"}));
}

TEST_F(LifecycleTest, ExecutionOrderBetweenTypes) {
  // Made in the opposite order to the expected one, so creation order alone could not pass the
  // test.
  Make<Recorder>("late");
  Make<EarlyRecorder>("early");
  Take();
  Frame();
  EXPECT_EQ(Take(), (Lines{"early.Start", "late.Start", "early.Update", "late.Update", "early.LateUpdate",
                         "late.LateUpdate"}));
}

// Start is put off, not lost: it runs in the first frame that finds the component enabled, after
// the new OnEnable.
TEST_F(LifecycleTest, DisabledBeforeFirstFrameNeverStartsUntilEnabled) {
  Recorder* r = Make("r");
  r->SetEnabled(false);
  Frame();
  EXPECT_EQ(Take(), (Lines{"r.Awake", "r.OnEnable", "r.OnDisable"}));
  r->SetEnabled(true);
  Frame();
  EXPECT_EQ(Take(), (Lines{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, ExceptionInUpdateIsContainedToThatComponent) {
  Recorder* a = Make("a");
  Make("b");
  Frame();
  Take();
  a->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  // Swallows the log output for the one frame that throws, then puts the old sink back.
  auto old = vexo::Log::SetSink([](vexo::Log::Level, const std::string&) {});
  Frame();
  vexo::Log::SetSink(old);
  // After the throw, b still updates and a still gets its LateUpdate in the same frame.
  EXPECT_EQ(Take(), (Lines{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  Recorder* r = Make("r");
  Ref<Recorder> ref = r;
  Destroy(r->gameObject(), 0.05f);
  // Four frames make 0.04 s, short of the 0.05 s delay. The fifth lands on the limit, where
  // rounding could decide either way, so the next check waits for the sixth at 0.06 s.
  world.RunFrame(0.01);
  world.RunFrame(0.01);
  world.RunFrame(0.01);
  world.RunFrame(0.01);
  EXPECT_TRUE(ref);
  world.RunFrame(0.01);
  world.RunFrame(0.01);
  EXPECT_FALSE(ref);
}

// A system made from inside another system's step (a trigger that starts the
// first tween) joins the frame without disturbing the walk over the systems.
TEST(WorldSystems, ASystemAddedDuringAStepRunsFromThenOn) {
  struct Counting : WorldSystem {
    int steps = 0;
    void PhysicsStep(float) override { ++steps; }
  };
  struct Spawning : WorldSystem {
    World* world = nullptr;
    void PhysicsStep(float) override {
      // Spawns in the first step alone, as world is cleared afterwards.
      if (!world) return;
      for (int i = 0; i < 16; ++i) world->AddSystem(std::make_unique<Counting>());  // grows the list past its capacity
      world = nullptr;
    }
  };
  World world;
  world.AddSystem(std::make_unique<Spawning>()).world = &world;
  Counting& before = world.AddSystem(std::make_unique<Counting>());  // walked after the spawner
  world.RunFrame(0.02);
  world.RunFrame(0.02);
  // Exactly one step per frame: growing the list during the walk neither skipped this system nor
  // ran it twice. The reference stays valid because the list holds pointers to the systems.
  EXPECT_EQ(before.steps, 2);
  EXPECT_GE(world.GetOrAddSystem<Counting>().steps, 1);
}

}  // namespace
