#include <gtest/gtest.h>

#include "tests/engine/assets/AssetsTestKit.h"

using namespace vexo;
using namespace vexo::assets_test;

namespace {

using SceneLoadTest = AssetsTest;

bool Near(const Vector3& a, const Vector3& b) { return glm::length(a - b) < 1e-4f; }

TEST_F(SceneLoadTest, OverridesReachAChildOfAPrefabInstanceByName) {
  SceneManager::LoadSceneNow(world, "ChildOverrides");
  GameObject* booster = Named("Booster");
  ASSERT_TRUE(booster);
  EXPECT_FLOAT_EQ(booster->GetComponent<Spinner>()->speed, 3);
  auto* pad = booster->transform()->Find("Pad")->gameObject()->GetComponent<Link>();
  EXPECT_EQ(pad->other.get(), Named("Anchor"));
  EXPECT_EQ(pad->partner.get(), booster->GetComponent<Spinner>()) << "fields not overridden stay the prefab's";
}

TEST_F(SceneLoadTest, BuildsPrefabInstancesCrossReferencesAndDataAssets) {
  SceneManager::LoadSceneNow(world, "Level");
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
  EXPECT_EQ(SceneManager::sceneCount(), 1);

  GameObject* course = Named("Course");
  GameObject* start = Named("Start");
  GameObject* boosterA = Named("Booster A");
  GameObject* boosterB = Named("Booster B");
  GameObject* manager = Named("Manager");
  ASSERT_TRUE(course && start && boosterA && boosterB && manager);

  // Hierarchy and placement.
  EXPECT_EQ(start->transform()->parent(), course->transform());
  EXPECT_TRUE(Near(start->transform()->localPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(start->transform()->forward(), {1, 0, 0}));  // euler yaw 90

  // child -> parent, component -> object, component -> component, object id -> component of the field's type.
  auto* startSpin = start->GetComponent<Spinner>();
  auto* link = manager->GetComponent<Link>();
  ASSERT_TRUE(startSpin && link);
  EXPECT_EQ(startSpin->target.get(), course->transform());
  EXPECT_EQ(link->other.get(), start);
  EXPECT_EQ(link->partner.get(), startSpin);
  EXPECT_EQ(link->booster.get(), boosterA->GetComponent<Spinner>());

  // Data asset, and a prefab reached through it and directly (one shared copy).
  ASSERT_TRUE(link->config);
  EXPECT_EQ(link->config->topSpeed, 88.0f);
  EXPECT_EQ(link->config->label, "Nibo");
  ASSERT_TRUE(link->config->body && link->spawn);
  EXPECT_EQ(link->config->body, link->spawn);
  EXPECT_EQ(link->spawn->name(), "Booster");

  // Authored state of the object and the behaviour.
  EXPECT_EQ(manager->tag(), "GameController");
  EXPECT_EQ(manager->layer(), 5);
  EXPECT_FALSE(link->enabled());
  EXPECT_EQ(link->enables, 0);

  // The prefab's own ids (1, 2, 3 like the scene's) point inside each instance.
  GameObject* pad = boosterA->transform()->Find("Pad")->gameObject();
  EXPECT_EQ(pad->GetComponent<Link>()->partner.get(), boosterA->GetComponent<Spinner>());
  EXPECT_EQ(pad->GetComponent<Link>()->other.get(), boosterA);
  GameObject* padB = boosterB->transform()->Find("Pad")->gameObject();
  EXPECT_EQ(padB->GetComponent<Link>()->partner.get(), boosterB->GetComponent<Spinner>());

  // Overrides on top of the prefab's values.
  EXPECT_TRUE(Near(boosterA->transform()->localPosition(), {0, 0, 40}));
  EXPECT_TRUE(Near(boosterA->transform()->localScale(), {2, 2, 2}));
  EXPECT_EQ(boosterA->tag(), "Booster");
  EXPECT_EQ(boosterA->layer(), LayerMask::NameToLayer("Water"));
  EXPECT_EQ(boosterA->GetComponent<Spinner>()->speed, 1.5f);
  EXPECT_EQ(boosterB->GetComponent<Spinner>()->speed, 10.0f);
  EXPECT_FALSE(boosterB->activeSelf());
  // An instance can add components and children of its own.
  ASSERT_NE(boosterB->GetComponent<Link>(), nullptr);
  EXPECT_EQ(boosterB->GetComponent<Link>()->other.get(), course);
  EXPECT_EQ(boosterB->transform()->childCount(), 3);
  EXPECT_NE(boosterB->transform()->Find("Extra"), nullptr);
  EXPECT_FALSE(boosterA->transform()->Find("Glow")->gameObject()->activeSelf());

  // Awake in file order, after everything was wired, and none under the inactive instance.
  EXPECT_EQ(awakeOrder, (std::vector<std::string>{"Start.Spinner", "Booster A.Spinner", "Pad.Link", "Manager.Link"}));
  EXPECT_TRUE(link->wiredAtAwake);
  EXPECT_TRUE(pad->GetComponent<Link>()->wiredAtAwake);
  EXPECT_EQ(pad->GetComponent<Link>()->enables, 1);
}

struct BrokenCase {
  const char* scene;
  std::vector<std::string> mentions;
};

TEST_F(SceneLoadTest, BrokenFilesFailWithThePlaceAndLeaveTheWorldAlone) {
  const BrokenCase cases[] = {
      {"UnknownType", {"UnknownType.json", "object 'Thing' (id 5)", "'NoSuchType'"}},
      {"UnknownField", {"UnknownField.json", "object 'Wheel' (id 6)", "'Spinner'", "field 'sped'"}},
      {"DanglingId", {"DanglingId.json", "object 'Pointer' (id 7)", "field 'other'", "id 99"}},
      {"MissingAsset", {"MissingAsset.json", "object 'Configured' (id 8)", "field 'config'", "data/nope"}},
      {"MissingPrefab", {"MissingPrefab.json", "object 'Spawned' (id 9)", "prefabs/nothing"}},
      {"BadJson", {"BadJson.json", "bad JSON"}},
      {"WrongValueType", {"WrongValueType.json", "object 'Fan' (id 12)", "field 'speed'", "expected a number"}},
      {"DuplicateId", {"DuplicateId.json", "duplicate id 3", "'Second'", "'First'"}},
      // Only found while building (the target exists but lacks the component): rolled back.
      {"WrongKindOfRef", {"WrongKindOfRef.json", "object 'Wants' (id 2)", "field 'partner'", "object 'Plain' (id 1)", "Spinner"}},
      // Found by the scene-file fuzz target: 0 means "no id", so it cannot be one.
      {"ZeroId", {"ZeroId.json", "object 'Plain'", "id 0"}},
  };
  AssetDatabase::SetRoot(FixtureRoot("broken"));
  SceneManager::LoadSceneNow(world, "Fine");
  const size_t before = world.objectCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    try {
      SceneManager::LoadSceneNow(world, c.scene);
      ADD_FAILURE() << "loaded a broken scene";
    } catch (const SceneError& e) {
      const std::string message = e.what();
      for (const auto& part : c.mentions) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
    EXPECT_EQ(world.objectCount(), before);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Fine");

    // The same through a scene change at the end of a frame: one error line, scene kept.
    LogCapture log;
    SceneManager::LoadScene(c.scene);
    world.RunFrame(1.0 / 60);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find(c.mentions[0]), std::string::npos) << log.errors[0];
    EXPECT_EQ(world.objectCount(), before);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Fine");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
  }
  EXPECT_NE(Named("Floor"), nullptr);
}

TEST_F(SceneLoadTest, DataAssetsCheckTheirEnvelope) {
  AssetDatabase::SetRoot(FixtureRoot("broken"));
  EXPECT_THROW(AssetDatabase::Load<CarStats>("data/bad_car"), SceneError);
  try {
    AssetDatabase::Load<CarStats>("data/bad_car");
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("data/bad_car.json: field topSpeed"), std::string::npos) << e.what();
  }
  // A file of another kind is not silently read as a record.
  EXPECT_THROW(AssetDatabase::Load<CarStats>("data/settings"), SceneError);
}

}  // namespace
