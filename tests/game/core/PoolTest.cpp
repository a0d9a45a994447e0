/*
 * Checks pooling from the plain container up to timers that hand instances back on their own. The
 * first tests use Pool<int> with a counting factory, so each element is a number that tells when
 * it was made; the scene pools add switching objects off and on. The manager tests go through
 * Poolable's static TryGetPoolable and TryPool, which use the current PoolManager and otherwise
 * fall back to plain clones. The fixtures build on each other: ScenePoolTest registers types and
 * owns the world, PoolManagerTest adds prefabs, TimerTest adds timed ones. Prewarming, deferred
 * destruction and timers need RunFrame to happen, so many checks follow one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/core/CoreTypes.h"
#include "game/core/Pool.h"
#include "game/core/PoolManager.h"
#include "game/core/Poolable.h"
#include "game/core/SelfDesctruction.h"
#include "game/core/SelfDisable.h"
#include "tests/kit/log/LogCapture.h"

namespace vexo {
namespace {

// RunSeconds converts a duration into a number of these frames: 0.5 s is 30 of them.
constexpr double kFrame = 1.0 / 60;

// Counts activations of its object, to see what a take or a return switches.
class ActivationProbe : public Behaviour {
 public:
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  int enables = 0;
  int disables = 0;
};

using test::LogCapture;

// Builds a one-object scene as text and pastes the components string in as the body of a JSON
// list, so a caller may pass several entries separated by commas. The path is also the object's
// name, which is why clones are called "test/probe(Clone)", and the key under which the asset is
// provided, so an authored scene can refer to it.
std::shared_ptr<const Prefab> MakePrefab(const std::string& path, const std::string& components) {
  const std::string json = R"({ "format": "vexo-scene/1", "objects": [ { "id": 1, "name": ")" + path +
                           R"(", "components": [ )" + components + " ] } ] }";
  auto prefab = std::make_shared<const Prefab>(path, SceneTemplate::Parse(Json::parse(json), path));
  AssetDatabase::Provide<Prefab>(path, prefab);
  return prefab;
}

// ---------------------------------------------------------------------------
// The bare pool

struct CountingFactory {
  // The last number given out, and so also how many elements were made.
  int made = 0;
  int operator()() { return ++made; }
};

TEST(PoolTest, WithoutCapacityGrowsOneAtATimeAndHandsBackLastReturnedFirst) {
  CountingFactory counter;
  // The lambda holds a reference, so the count stays in this counter, where the test reads it, and
  // not in a copy inside the pool.
  Pool<int> pool([&counter] { return counter(); });
  EXPECT_TRUE(pool.all().empty());

  EXPECT_EQ(pool.Get(), 1);
  EXPECT_EQ(pool.all().size(), 1u);
  EXPECT_EQ(pool.Get(), 2);
  EXPECT_EQ(pool.Get(), 3);
  EXPECT_EQ(counter.made, 3) << "each take from an empty pool makes exactly one";

  // Returned elements form a stack: after 2, 1, 3 go back, the takes give 3, 1, 2. That order
  // differs from creation order and from the order of return, so neither could pass for it.
  pool.Return(2);
  pool.Return(1);
  pool.Return(3);
  EXPECT_EQ(pool.Get(), 3);
  EXPECT_EQ(pool.Get(), 1);
  EXPECT_EQ(pool.Get(), 2);
  EXPECT_EQ(counter.made, 3) << "returned elements are reused before new ones are made";
  EXPECT_EQ(pool.all(), (std::vector<int>{1, 2, 3})) << "every element, in creation order";
}

TEST(PoolTest, InitialCapacityIsMadeAtOnceAndTheResetRunsOnEveryTake) {
  CountingFactory counter;
  std::vector<int> resets;
  Pool<int> pool([&counter] { return counter(); }, [&resets](const int& e) { resets.push_back(e); }, 4);
  EXPECT_EQ(counter.made, 4);
  EXPECT_EQ(pool.available().size(), 4u);

  // Four elements made up front are stacked as 1, 2, 3, 4, so the first take gives 4 and the
  // second 3.
  EXPECT_EQ(pool.Get(), 4);
  std::vector<int> overridden;
  EXPECT_EQ(pool.Get([&overridden](const int& e) { overridden.push_back(e); }), 3);
  // A single entry also shows that filling the pool in the constructor ran no reset; only a take
  // does.
  EXPECT_EQ(resets, std::vector<int>{4}) << "an override replaces the pool's reset";
  EXPECT_EQ(overridden, std::vector<int>{3});
}

TEST(PoolTest, ReturningWhatThePoolDoesNotHoldOutFailsAndChangesNothing) {
  Pool<int> pool([n = 0]() mutable { return ++n; }, 2);
  // Of the elements 1 and 2 this takes 2, so after its return below the pool is full again and a
  // further return has nothing to match.
  const int out = pool.Get();

  pool.Return(out);
  const struct {
    const char* what;
    int item;
  } cases[] = {{"already back", out}, {"never made here", 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A try block is used instead of EXPECT_THROW because the message is checked as well.
    try {
      pool.Return(c.item);
      ADD_FAILURE() << "expected InvalidOperationError";
    } catch (const InvalidOperationError& e) {
      const std::string message = e.what();
      // Searching backwards from position 0 can match only at the very start, so a result of 0
      // means the message begins with this text, for example "...does not contain it: 42, ". What
      // follows the comma is left open.
      EXPECT_EQ(message.rfind("Trying to return an item to a pool that does not contain it: " +
                                  std::to_string(c.item) + ", ",
                              0),
                0u)
          << message;
    }
    EXPECT_EQ(pool.available().size(), 2u) << "the element is held once";
    EXPECT_EQ(pool.all().size(), 2u);
  }
}

TEST(PoolTest, ReturnAllVisitsOnlyElementsThatAreOutInCreationOrder) {
  Pool<int> pool([n = 0]() mutable { return ++n; }, 4);
  // A braced list is evaluated from left to right, so the order of the three takes is fixed.
  std::vector<int> taken{pool.Get(), pool.Get(), pool.Get()};  // 4, 3, 2
  pool.Return(3);
  std::vector<int> visited;
  // Elements 4 and 2 are still out. They are visited as 2, 4, the order of creation, not the order
  // in which they were taken.
  pool.ReturnAll([&visited](const int& e) { visited.push_back(e); });
  EXPECT_EQ(visited, (std::vector<int>{2, 4}));
  EXPECT_EQ(pool.available().size(), 4u);

  pool.ReturnAll();  // nothing is out: nothing happens
  EXPECT_EQ(pool.available().size(), 4u);
}

TEST(PoolTest, MisuseAtConstructionAndAFactoryThatMakesNothing) {
  try {
    // Braces are needed here: with round brackets the line would declare a function. The
    // default-made Factory holds nothing to call, and the constructor must refuse it at once
    // instead of failing on the first take.
    Pool<int> pool{Pool<int>::Factory()};
    ADD_FAILURE() << "expected ArgumentNullError";
  } catch (const ArgumentNullError& e) {
    EXPECT_EQ(e.paramName(), "factory");
  }

  World world;
  // An empty Ref is how a factory reports that it made nothing. Get must throw then, because
  // handing the empty Ref out would move the failure to the caller.
  Pool<Ref<GameObject>> pool([] { return Ref<GameObject>(); });
  try {
    pool.Get();
    ADD_FAILURE() << "expected InvalidOperationError";
  } catch (const InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "Failed to grow pool");
  }
  EXPECT_TRUE(pool.all().empty()) << "nothing is kept of a failed grow";
}

// ---------------------------------------------------------------------------
// Scene-aware pools

class ScenePoolTest : public ::testing::Test {
 protected:
  // Prefabs name their components by type string, so the types are registered before a derived
  // fixture builds its prefabs. Derived SetUp methods therefore call this one first.
  void SetUp() override {
    RegisterAssetsTypes();
    RegisterCoreTypes();
    RegisterComponent<ActivationProbe>("ActivationProbe");
  }
  World world;
};

TEST_F(ScenePoolTest, ElementsAreOffWhilePooledAndOnOnceTaken) {
  // Both elements are created active and then switched off while the pool fills, which already
  // gives each probe one enable and one disable.
  ComponentPool<ActivationProbe> components(
      [] { return Ref<ActivationProbe>(GameObject::Create("c")->AddComponent<ActivationProbe>()); }, 2);
  SceneObjectPool objects([] { return Ref<GameObject>(GameObject::Create("o")); }, 2);

  for (const auto& e : components.all()) EXPECT_FALSE(e->gameObject()->activeSelf());
  for (const auto& e : objects.all()) EXPECT_FALSE(e->activeSelf());

  Ref<ActivationProbe> c = components.Get();
  Ref<GameObject> o = objects.Get();
  EXPECT_TRUE(c->gameObject()->activeSelf());
  EXPECT_EQ(c->enables, 2) << "on when made, off, then on again when taken";
  EXPECT_TRUE(o->activeSelf());

  components.Return(c);
  objects.Return(o);
  EXPECT_FALSE(c->gameObject()->activeSelf());
  // One disable from filling the pool and one from this return.
  EXPECT_EQ(c->disables, 2);
  EXPECT_FALSE(o->activeSelf());
}

TEST_F(ScenePoolTest, AnElementDestroyedByOthersIsNeverHandedOut) {
  SceneObjectPool pool([] { return Ref<GameObject>(GameObject::Create("o")); }, 3);
  // The back of the list is taken next, so elements 2 and 1 lie in front of element 0. Destroying
  // those two forces Get to pass over them before it reaches the survivor.
  const Ref<GameObject> destroyedEarlier = pool.available()[2];
  const Ref<GameObject> destroyedThisFrame = pool.available()[1];
  const Ref<GameObject> survivor = pool.available()[0];

  // Two kinds of dead element are prepared: this one is fully gone after the frame, while the
  // other is only marked when Get meets it. Both must be skipped.
  Destroy(destroyedEarlier.get());
  world.RunFrame(kFrame);
  Destroy(destroyedThisFrame.get());  // still in memory until the end of the frame

  EXPECT_EQ(pool.Get(), survivor);
  EXPECT_EQ(pool.all().size(), 1u) << "dead elements are dropped";
  // The survivor is out and the dead elements were dropped, so this take has to make a new object.
  Ref<GameObject> fresh = pool.Get();
  EXPECT_TRUE(fresh);
  EXPECT_NE(fresh, survivor);
  // Dropping an element also ends its membership, so returning it is refused like a stranger's.
  EXPECT_THROW(pool.Return(destroyedThisFrame), InvalidOperationError);

  // An element destroyed while out is skipped by ReturnAll.
  Destroy(fresh.get());
  world.RunFrame(kFrame);
  int visited = 0;
  pool.ReturnAll([&visited](const Ref<GameObject>&) { ++visited; });
  // Two elements were out, but only the survivor is alive to be visited and put back.
  EXPECT_EQ(visited, 1);
  EXPECT_EQ(pool.available(), std::vector<Ref<GameObject>>{survivor});
}

TEST_F(ScenePoolTest, TemplatePoolsCloneTheirTemplateAndInitializeEachClone) {
  auto prefab = MakePrefab("test/probe", R"({ "type": "ActivationProbe", "id": 2 })");
  GameObject* liveTemplate = GameObject::Create("LiveTemplate");
  liveTemplate->AddComponent<ActivationProbe>();

  std::vector<std::string> initialized;
  AutoComponentTemplatePool<ActivationProbe> fromPrefab(
      prefab, [&initialized](const Ref<ActivationProbe>& c) { initialized.push_back(c->gameObject()->name()); }, {},
      2);
  AutoObjectTemplatePool fromObject(
      liveTemplate, [&initialized](const Ref<GameObject>& o) { initialized.push_back(o->name()); }, {}, 1);

  // The entries come from the capacities, two and then one, before any Get: the initializer runs
  // when a clone is made, not when it is taken.
  EXPECT_EQ(initialized, (std::vector<std::string>{"test/probe(Clone)", "test/probe(Clone)", "LiveTemplate(Clone)"}));
  EXPECT_TRUE(fromPrefab.Get()->gameObject()->activeSelf());
  EXPECT_TRUE(fromObject.Get()->GetComponent<ActivationProbe>());
  EXPECT_TRUE(liveTemplate->activeSelf()) << "the template itself is untouched";

  // A template that lacks the pooled component makes nothing, and leaves no clone behind.
  AutoComponentTemplatePool<Poolable> wrongType(prefab);
  // Counted after the pool is constructed and before the failing take, so any difference comes
  // from that take alone.
  const size_t before = world.objectCount();
  EXPECT_THROW(wrongType.Get(), InvalidOperationError);
  // Destruction is deferred to the end of a frame, so a rejected clone could still be counted
  // without this.
  world.RunFrame(kFrame);
  EXPECT_EQ(world.objectCount(), before);
}

// ---------------------------------------------------------------------------
// Poolable and PoolManager

class PoolManagerTest : public ScenePoolTest {
 protected:
  // The three prefabs cover the cases the manager tells apart: burst sets its own capacity of 3,
  // spark has a Poolable with the default capacity, and plain has no Poolable at all.
  void SetUp() override {
    ScenePoolTest::SetUp();
    burst = MakePrefab("test/burst", R"({ "type": "Poolable", "id": 2, "fields": { "initialPoolCapacity": 3 } },
                                        { "type": "ActivationProbe", "id": 3 })");
    spark = MakePrefab("test/spark", R"({ "type": "Poolable", "id": 2 })");
    plain = MakePrefab("test/plain", R"({ "type": "ActivationProbe", "id": 2 })");
  }

  // Fills the list after AddComponent and before the frame. That is early enough because the
  // manager warms its listed templates on its first frame, so the pools are ready when this
  // returns.
  PoolManager* MakeManager(std::vector<PoolTemplate> poolables) {
    GameObject* go = GameObject::Create("Pools");
    // Away from the origin, so that local and world positions differ under the manager: a local
    // (5, 6, 7) is (105, 6, 7) in the world. Otherwise a test could not tell which of the two was
    // kept.
    go->transform()->SetPosition({100, 0, 0});
    PoolManager* manager = go->AddComponent<PoolManager>();
    manager->poolables = std::move(poolables);
    world.RunFrame(kFrame);  // its first frame
    return manager;
  }

  // Counts the instances ready to be taken. -1 means the template has no pool, while 0 means it
  // has one whose instances are all out. Asking does not create a pool.
  static int InPool(PoolManager* manager, const PoolTemplate& tmpl) {
    PoolManager::PoolType* pool = manager->FindPool(tmpl);
    return pool ? int(pool->available().size()) : -1;
  }

  std::shared_ptr<const Prefab> burst, spark, plain;
};

TEST_F(PoolManagerTest, ListedTemplatesArePrewarmedAndInstancesCycleWithoutCloning) {
  PoolManager* manager = MakeManager({burst});
  ASSERT_EQ(InPool(manager, burst), 3) << "initialPoolCapacity clones on the first frame";
  for (const auto& e : manager->FindPool(burst)->all()) {
    EXPECT_EQ(e->transform()->parent(), manager->transform());
    EXPECT_FALSE(e->gameObject()->activeSelf());
  }
  // Taken after prewarming, so the comparison at the end shows whether later takes cloned
  // anything.
  const size_t objects = world.objectCount();

  GameObject* a = Poolable::TryGetPoolable(*burst);  // the stage's hook passes a const Prefab&
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), manager->transform()) << "placing it is the caller's job";
  EXPECT_FALSE(a->GetComponent<Poolable>()->pool.expired());

  a->transform()->SetParent(nullptr);
  a->transform()->SetLocalPosition({5, 6, 7});
  // The flag asks for destruction, but it matters only when there is no pool to return to; here
  // the instance goes home and survives.
  Poolable::TryPool(a, true);
  EXPECT_TRUE(a->IsAlive()) << "a pooled instance is returned, not destroyed";
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), manager->transform());
  EXPECT_EQ(a->transform()->localPosition(), Vector3(5, 6, 7)) << "keeps its local placement";
  EXPECT_EQ(Poolable::TryGetPoolable(burst), a) << "the last one returned is the next one taken";

  // The instance taken just above is still out, so this gets another one, as its component instead
  // of its object.
  ActivationProbe* typed = Poolable::TryGetPoolable<ActivationProbe>(burst);
  ASSERT_TRUE(typed);
  EXPECT_NE(typed->gameObject(), a);
  // Two of the three instances are out, so these five rounds reuse the single one that is left.
  for (int i = 0; i < 5; ++i) Poolable::TryPool(Poolable::TryGetPoolable(burst), false);
  world.RunFrame(kFrame);
  EXPECT_EQ(world.objectCount(), objects) << "no clones while the pool has instances ready";
}

TEST_F(PoolManagerTest, OtherTemplatesGetAPoolOnFirstDemandAndLiveTemplatesWorkToo) {
  PoolManager* manager = MakeManager({});
  EXPECT_EQ(InPool(manager, spark), -1);
  // The first request creates the pool, fills it with 10 clones and takes one of them.
  GameObject* s = Poolable::TryGetPoolable(spark);
  EXPECT_EQ(InPool(manager, spark), 9) << "the default capacity of 10, one taken";
  EXPECT_EQ(s->transform()->parent(), manager->transform());

  GameObject* liveTemplate = GameObject::Create("Debris");
  liveTemplate->AddComponent<Poolable>()->initialPoolCapacity = 1;
  liveTemplate->SetActive(false);
  GameObject* d = Poolable::TryGetPoolable(liveTemplate);
  EXPECT_NE(d, liveTemplate);
  EXPECT_TRUE(d->activeSelf()) << "activated by the take, though the template is off";
  // Zero and not -1: the pool exists, and its only instance is out.
  EXPECT_EQ(InPool(manager, liveTemplate), 0);
  Poolable::TryPool(d, true);
  EXPECT_EQ(Poolable::TryGetPoolable(liveTemplate), d);
}

TEST_F(PoolManagerTest, WithoutPoolableOrWithoutManagerInstancesArePlainClones) {
  // Each row takes away one of the two things pooling needs, a Poolable on the template or a
  // manager in the world. Either gap must lead to the same plain clones.
  struct Case {
    const char* what;
    bool withManager;
    bool poolableTemplate;
  } cases[] = {{"template without Poolable", true, false}, {"scene without a pool manager", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Create takes no world argument, so the objects below go into this newer world and not into
    // the fixture's. Each row thus starts without the manager of the row before.
    World caseWorld;
    if (c.withManager) GameObject::Create("Pools")->AddComponent<PoolManager>();
    caseWorld.RunFrame(kFrame);
    const auto& tmpl = c.poolableTemplate ? burst : plain;

    GameObject* first = Poolable::TryGetPoolable(tmpl);
    GameObject* second = Poolable::TryGetPoolable(tmpl);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "a fresh clone every time";
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->transform()->parent(), nullptr);
    if (Poolable* p = first->GetComponent<Poolable>()) {
      EXPECT_TRUE(p->pool.expired());
    }

    // Without a pool the flag decides: false switches the object off and keeps it, true destroys
    // it.
    Poolable::TryPool(first, false);
    EXPECT_FALSE(first->activeSelf());
    // A Ref turns empty when its object is destroyed, which the raw pointer could not show after
    // the frame.
    Ref<GameObject> doomed = second;
    Poolable::TryPool(second, true);
    caseWorld.RunFrame(kFrame);
    EXPECT_FALSE(doomed);
    EXPECT_TRUE(first->IsAlive());
  }
}

TEST_F(PoolManagerTest, ATakeBeforeTheManagersFirstFrameIsNotADuplicate) {
  LogCapture log;
  GameObject* go = GameObject::Create("Pools");
  PoolManager* manager = go->AddComponent<PoolManager>();
  manager->poolables = {burst};
  // A spawner woken with the scene takes an instance before the manager's first frame.
  GameObject* early = Poolable::TryGetPoolable(burst);
  // The early take has already created the pool for burst, and the manager now meets the same
  // template in its list. It must accept the existing pool: three instances made, one out, two
  // ready.
  world.RunFrame(kFrame);
  EXPECT_TRUE(log.errors.empty());
  EXPECT_EQ(InPool(manager, burst), 2);
  Poolable::TryPool(early, true);
  EXPECT_EQ(InPool(manager, burst), 3);
}

TEST_F(PoolManagerTest, MisusedPoolsAreReportedAndStopOnlyTheirOperation) {
  LogCapture log;
  // Listed twice: warmed once with one line, and the templates after it still warmed.
  PoolManager* manager = MakeManager({burst, burst, spark});
  EXPECT_TRUE(log.errors.empty());
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_NE(log.warnings[0].find("listed twice"), std::string::npos) << log.warnings[0];
  EXPECT_EQ(InPool(manager, burst), 3);
  EXPECT_EQ(InPool(manager, spark), 10) << "warmed on the first frame";
  EXPECT_TRUE(Poolable::TryGetPoolable(spark));
  EXPECT_EQ(InPool(manager, spark), 9);

  // A template may have one pool only. The refusal has to come before any cloning, or the extra
  // instances would be left without an owner.
  EXPECT_THROW(manager->LazyPool(burst), InvalidOperationError);
  EXPECT_EQ(InPool(manager, burst), 3) << "the refused pool cloned nothing";
  EXPECT_THROW(manager->LazyPool(plain), InvalidOperationError) << "a template without Poolable";

  GameObject* a = Poolable::TryGetPoolable(burst);
  Poolable::TryPool(a, false);
  EXPECT_NO_THROW(Poolable::TryPool(a, false)) << "already home: nothing to do";
  // TryPool quietly accepts an instance that is already home, while ReturnPoolable is strict and
  // throws. Neither may store it a second time.
  EXPECT_THROW(manager->ReturnPoolable(a->GetComponent<Poolable>()), InvalidOperationError);
  EXPECT_EQ(InPool(manager, burst), 3) << "held once";

  // The Poolable is added to the clone afterwards, so it was never linked to a pool and the
  // manager has nowhere to put it.
  GameObject* clone = Poolable::TryGetPoolable(plain);
  EXPECT_THROW(manager->ReturnPoolable(clone->AddComponent<Poolable>()), InvalidOperationError)
      << "a plain clone has no pool";

  // A misuse inside a hook is reported by the world and the frame goes on.
  class DoubleReturner : public Behaviour {
   public:
    // The second return goes straight to the manager because TryPool would ignore it. It throws,
    // so the line that sets reached must not run.
    void Update() override {
      GameObject* taken = Poolable::TryGetPoolable(tmpl);
      Poolable::TryPool(taken, false);
      PoolManager::instance->ReturnPoolable(taken->GetComponent<Poolable>());
      reached = true;
    }
    PoolTemplate tmpl;
    bool reached = false;
  };
  auto* spawner = GameObject::Create("Spawner")->AddComponent<DoubleReturner>();
  spawner->tmpl = burst;
  // Dropped so that the count after the frame covers only what the spawner causes.
  log.errors.clear();
  world.RunFrame(kFrame);
  ASSERT_EQ(log.errors.size(), 1u);
  // Searched for anywhere in the line, so text that the report puts around the message does not
  // matter.
  EXPECT_NE(log.errors[0].find("Trying to return an item to a pool that does not contain it: test/burst(Clone), "),
            std::string::npos)
      << log.errors[0];
  EXPECT_FALSE(spawner->reached);
  EXPECT_EQ(InPool(manager, burst), 3);
}

TEST_F(PoolManagerTest, AnInstanceDestroyedWhilePooledIsReplaced) {
  PoolManager* manager = MakeManager({burst});
  // The back of the list is the instance the next take would hand out, so destroying it tests that
  // very take.
  const Ref<Poolable> top = manager->FindPool(burst)->available().back();
  Destroy(top->gameObject());
  world.RunFrame(kFrame);

  GameObject* taken = Poolable::TryGetPoolable(burst);
  ASSERT_TRUE(taken);
  EXPECT_TRUE(taken->IsAlive());
  // Three were made, one was destroyed and one is out. The take moved on to a ready instance and
  // did not clone.
  EXPECT_EQ(InPool(manager, burst), 1);

  // Destroyed while out and then handed back in the same frame: left alone.
  Destroy(taken);
  // The object is marked for destruction but stays in memory until the frame ends, so the pointer
  // is still usable. Putting it back would leave a dying instance in the pool.
  Poolable::TryPool(taken, false);
  EXPECT_EQ(InPool(manager, burst), 1);
}

TEST_F(PoolManagerTest, AnAuthoredSceneListsItsPoolables) {
  // The list mixes both kinds of template: a prefab by asset path, and the scene's own object 3,
  // which is switched off and sets a capacity of 2.
  const Json scene = Json::parse(R"({ "format": "vexo-scene/1", "objects": [
    { "id": 1, "name": "Pools", "components": [ { "type": "PoolManager", "id": 2,
        "fields": { "poolables": [ { "asset": "test/spark" }, { "ref": 3 } ] } } ] },
    { "id": 3, "name": "Shard", "active": false,
      "components": [ { "type": "Poolable", "id": 4, "fields": { "initialPoolCapacity": 2 } } ] } ] })");
  BuildResult built = BuildTemplate(world, *SceneTemplate::Parse(scene, "test scene"));
  Ref<GameObject> shard = built.roots.at(1);
  world.RunFrame(kFrame);
  ASSERT_TRUE(PoolManager::instanceExists);
  PoolManager* manager = PoolManager::instance;
  EXPECT_EQ(InPool(manager, spark), 10);
  EXPECT_EQ(InPool(manager, shard.get()), 2);
}

TEST_F(PoolManagerTest, PoolsGoWithTheirSceneAndSurvivorsFallBack) {
  PoolManager* manager = MakeManager({burst});
  GameObject* kept = Poolable::TryGetPoolable(burst);
  // A taken instance is still a child of the manager and would go with it, so it is detached
  // before it is kept across scenes.
  kept->transform()->SetParent(nullptr);
  DontDestroyOnLoad(kept);
  Ref<GameObject> pooled = manager->FindPool(burst)->available().back()->gameObject();

  Scene* next = world.CreateScene("Next", false);
  world.UnloadScene(world.activeScene());
  world.SetActiveScene(next);
  world.RunFrame(kFrame);
  EXPECT_FALSE(PoolManager::instanceExists);
  EXPECT_FALSE(pooled) << "pooled instances belong to the manager's scene";
  ASSERT_TRUE(kept->IsAlive());
  // The instance's link to its pool is weak: it does not keep the pool alive, and it expires when
  // the manager goes. TryPool relies on that to fall back.
  EXPECT_TRUE(kept->GetComponent<Poolable>()->pool.expired());

  Poolable::TryPool(kept, false);  // its pool is gone: switched off instead
  EXPECT_FALSE(kept->activeSelf());

  PoolManager* nextManager = MakeManager({burst});
  EXPECT_NE(nextManager->FindPool(burst), nullptr) << "the new scene's manager makes its own pools";
  EXPECT_EQ(InPool(nextManager, burst), 3);
}

// ---------------------------------------------------------------------------
// Timers

class TimerTest : public PoolManagerTest {
 protected:
  // All timers run for 0.5 s. The effect can return to a pool, flash has a timer but no Poolable,
  // and blink only switches itself off.
  void SetUp() override {
    PoolManagerTest::SetUp();
    effect = MakePrefab("test/effect", R"({ "type": "Poolable", "id": 2, "fields": { "initialPoolCapacity": 1 } },
                                          { "type": "SelfDesctruction", "id": 3, "fields": { "time": 0.5 } })");
    flash = MakePrefab("test/flash", R"({ "type": "SelfDesctruction", "id": 2, "fields": { "time": 0.5 } })");
    blink = MakePrefab("test/blink", R"({ "type": "SelfDisable", "id": 2, "fields": { "time": 0.5 } })");
  }
  // Adding 0.5 before the cast rounds to the nearest frame, so a quotient just under 12 for 0.2 s
  // still runs 12 frames and not 11.
  void RunSeconds(double seconds) {
    for (int i = 0, n = int(seconds / kFrame + 0.5); i < n; ++i) world.RunFrame(kFrame);
  }
  std::shared_ptr<const Prefab> effect, flash, blink;
};

TEST_F(TimerTest, APooledEffectGoesBackAfterItsTimeAndAnEarlyReturnCancelsIt) {
  PoolManager* manager = MakeManager({effect});
  // The pool holds a single instance, so the later takes give this same object and a leftover
  // timer would show on it.
  GameObject* e = Poolable::TryGetPoolable(effect);
  RunSeconds(0.4);
  EXPECT_TRUE(e->activeSelf());
  RunSeconds(0.2);
  EXPECT_FALSE(e->activeSelf());
  EXPECT_EQ(InPool(manager, effect), 1) << "back in its pool, not destroyed";

  // Returned early and taken again: only the new timer counts.
  ASSERT_EQ(Poolable::TryGetPoolable(effect), e);
  RunSeconds(0.2);
  Poolable::TryPool(e, false);
  RunSeconds(0.1);
  ASSERT_EQ(Poolable::TryGetPoolable(effect), e);
  LogCapture log;
  // The first take was 0.65 s ago by the end of this run, the second only 0.35 s. Had the early
  // return not cancelled the first timer, it would fire 0.2 s into the run.
  RunSeconds(0.35);  // past the first timer's due time
  EXPECT_TRUE(e->activeSelf());
  EXPECT_TRUE(log.errors.empty()) << "the cancelled step did not return it a second time";
  RunSeconds(0.2);
  EXPECT_FALSE(e->activeSelf());

  // Paused game time pauses the timer.
  Poolable::TryGetPoolable(effect);
  // The timer is already pending here. The 60 frames that follow add no game time, so it still has
  // its full 0.5 s when the scale goes back to 1.
  world.time().timeScale = 0;
  RunSeconds(1.0);
  EXPECT_TRUE(e->activeSelf());
  world.time().timeScale = 1;
  RunSeconds(0.6);
  EXPECT_FALSE(e->activeSelf());
}

TEST_F(TimerTest, WithoutAPoolTheTimersDestroyOrSwitchOff) {
  // No manager is made in this test, so even the prefab with a Poolable gives plain clones. The
  // destroyed flag says whether the object should be gone or merely off once its time is up.
  const struct {
    const char* what;
    std::shared_ptr<const Prefab>* tmpl;
    bool destroyed;
  } cases[] = {{"SelfDesctruction, no Poolable", &flash, true},
               {"SelfDesctruction, Poolable but no manager", &effect, true},
               {"SelfDisable", &blink, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<GameObject> made = Poolable::TryGetPoolable(*c.tmpl);
    RunSeconds(0.6);
    EXPECT_EQ(!made, c.destroyed);
    if (made) {
      EXPECT_FALSE(made->activeSelf());
      // Switched off early and back on: the timer starts again.
      made->SetActive(true);
      // The object is on for 0.3 s, restarted, then on for another 0.3 s. That is 0.6 s in total
      // but only 0.3 s since the restart, so it must still be on; the last 0.3 s carries it past
      // 0.5 s.
      RunSeconds(0.3);
      made->SetActive(false);
      made->SetActive(true);
      RunSeconds(0.3);
      EXPECT_TRUE(made->activeSelf());
      RunSeconds(0.3);
      EXPECT_FALSE(made->activeSelf());
    }
  }
}

TEST_F(TimerTest, ATimerPendingWhenItsSceneUnloadsDoesNothing) {
  MakeManager({effect});
  Poolable::TryGetPoolable(effect);               // stays in the scene
  // The pool was made for one instance, which is already out, so this take makes it grow.
  Ref<GameObject> kept = Poolable::TryGetPoolable(effect);  // outlives it
  kept->transform()->SetParent(nullptr);
  DontDestroyOnLoad(kept.get());
  RunSeconds(0.2);

  LogCapture log;
  Scene* next = world.CreateScene("Next", false);
  world.UnloadScene(world.activeScene());
  world.SetActiveScene(next);
  // Brings both timers to 0.7 s counted from their takes, well past due. The one that went with
  // its scene must stay silent, while the kept one still fires.
  RunSeconds(0.5);
  EXPECT_TRUE(log.errors.empty());
  EXPECT_FALSE(kept) << "its pool went with the scene, so the timer destroys it";
}

}  // namespace
}  // namespace vexo
