/*
 * Supplies small components that record what the engine did to them: the order of Awake, whether
 * references were already set by then, and how often they were updated or enabled. The fields
 * listed in Reflect are the ones files can author; the rest are runtime marks the tests read back.
 * The fixture resets the state that outlives a world before each test.
 */
#pragma once
// Test-only component and data types shared by the assets tests, and a fixture
// with a fresh world whose assets folder is one of the fixture folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "tests/kit/log/LogCapture.h"

namespace vexo::assets_test {

inline std::vector<std::string> awakeOrder;  // "<object>.<Type>" in Awake order

struct CarStats {
  float topSpeed = 0;
  std::string label;
  std::shared_ptr<const Prefab> body;
  static void Reflect(FieldTable<CarStats>& t) {
    t.Field("topSpeed", &CarStats::topSpeed).Field("label", &CarStats::label).Field("body", &CarStats::body);
  }
};

class Spinner : public Behaviour {
 public:
  float speed = 1;            // authored
  Ref<Transform> target;      // authored
  // Left out of Reflect, so a clone starts again from 0.
  int updates = 0;            // runtime
  static void Reflect(FieldTable<Spinner>& t) { t.Field("speed", &Spinner::speed).Field("target", &Spinner::target); }
  void Awake() override { awakeOrder.push_back(gameObject()->name() + ".Spinner"); }
  void Update() override { ++updates; }
};

class Link : public Behaviour {
 public:
  Ref<GameObject> other;                   // authored
  Ref<Spinner> partner;                    // authored
  Ref<Spinner> booster;                    // authored
  std::shared_ptr<const CarStats> config;  // authored
  std::shared_ptr<const Prefab> spawn;     // authored
  bool wiredAtAwake = false;               // runtime
  int enables = 0;
  static void Reflect(FieldTable<Link>& t) {
    t.Field("other", &Link::other)
        .Field("partner", &Link::partner)
        .Field("booster", &Link::booster)
        .Field("config", &Link::config)
        .Field("spawn", &Link::spawn);
  }
  // Either reference is enough to count as wired, since the fixtures do not all fill in both. A
  // true value shows that references were resolved before Awake ran.
  void Awake() override {
    awakeOrder.push_back(gameObject()->name() + ".Link");
    wiredAtAwake = bool(other) || bool(partner);
  }
  void OnEnable() override { ++enables; }
};

// One live instance survives scene changes; a second copy destroys itself.
class Keeper : public Behaviour {
 public:
  static inline Ref<Keeper> instance;
  // The check comes before the claim: a duplicate must leave without touching `instance`, or the
  // survivor would lose its place.
  void Awake() override {
    if (instance && instance.get() != this) {
      Destroy(gameObject());
      return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
  }
};

inline void RegisterTestTypes() {
  RegisterAssetsTypes();
  RegisterComponent<Spinner>("Spinner");
  RegisterComponent<Link>("Link");
  RegisterComponent<Keeper>("Keeper");
  RegisterDataAssetType<CarStats>("CarStats");
}

inline std::filesystem::path FixtureRoot(const std::string& name) {
  return std::filesystem::path(VEXO_SOURCE_DIR) / "tests/engine/assets/fixtures" / name;
}

using test::LogCapture;

class AssetsTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTypes();
    AssetDatabase::SetRoot(FixtureRoot("good"));
    awakeOrder.clear();
    // `instance` is static, so a keeper from an earlier test must not make this test's first one
    // destroy itself.
    Keeper::instance.Reset();
  }
  // The root is static too, and some tests point it at the broken fixtures.
  void TearDown() override { AssetDatabase::SetRoot(FixtureRoot("good")); }

  // Returns the first live match in world order, inactive objects included, or null when there is
  // none.
  GameObject* Named(const std::string& name) const {
    for (auto& go : world.objects()) {
      if (go && go->IsAlive() && go->name() == name) return go.get();
    }
    return nullptr;
  }

  World world;
};

}  // namespace vexo::assets_test
