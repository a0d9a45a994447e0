/*
 * Checks how stage objects are stopped and put back at three levels: a single element, the
 * container that calls the elements on its object, and the respawner that calls a section's
 * containers. Recording elements write each call to a shared journal, so the tests can compare
 * both which objects were reached and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "game/race/ResetObject.h"
#include "game/stage/StageTypes.h"

using namespace vexo;

namespace {

// Shared by all recording elements and outliving each test, so SetUp has to clear it.
std::vector<std::string> journal;

// Logs "<object>.Reset" / "<object>.Stop".
class RecordingElement : public ResetObject {
 public:
  void OnReset() override { journal.push_back(gameObject()->name() + ".Reset"); }
  void OnStop() override { journal.push_back(gameObject()->name() + ".Stop"); }
};

class ResetTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterStageTypes();
    journal.clear();
  }
  // An element with its container, under `parent`.
  GameObject* Element(const std::string& name, GameObject* parent, bool active = true) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform());
    // The active state is set before the components are added, so a hidden element is never active
    // with them.
    go->SetActive(active);
    go->AddComponent<RecordingElement>();
    go->AddComponent<ResetContainer>();
    return go;
  }
  World world;
};

TEST_F(ResetTest, RespawnerResetsItsSectionThenSwitchesItOn) {
  GameObject* section = GameObject::Create("Section");
  Element("A", section);
  GameObject* b = Element("B", section);
  Element("Hidden", section, /*active=*/false);  // inactive when the section starts: not part of it
  GameObject* elsewhere = Element("Elsewhere", nullptr);
  elsewhere->SetActive(false);
  auto* respawner = section->AddComponent<Respawner>();
  // A container outside the section takes part by being listed here, even though its object is
  // inactive.
  respawner->subObjects.emplace_back(elsewhere->GetComponent<ResetContainer>());

  // B is switched off after the respawner was added, so it still belongs to the section, unlike
  // Hidden, which was off from the beginning.
  b->SetActive(false);
  respawner->StopObjects();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Stop", "B.Stop", "Elsewhere.Stop"}));
  EXPECT_FALSE(b->activeSelf()) << "stopping switches nothing off";

  journal.clear();
  respawner->Respawn();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Reset", "B.Reset", "Elsewhere.Reset"}));
  EXPECT_TRUE(b->activeSelf());
  EXPECT_TRUE(elsewhere->activeSelf()) << "a respawned container is active afterwards";
}

TEST_F(ResetTest, ContainerCallsEveryElementOnItsObjectInOrder) {
  GameObject* go = GameObject::Create("Gate");
  go->AddComponent<RecordingElement>();
  go->AddComponent<RecordingElement>();
  auto* container = go->AddComponent<ResetContainer>();
  container->AllReset();
  container->AllStop();
  EXPECT_EQ(journal, (std::vector<std::string>{"Gate.Reset", "Gate.Reset", "Gate.Stop", "Gate.Stop"}));
}

TEST_F(ResetTest, ResetTransformPutsBackTheFirstFramePose) {
  GameObject* go = GameObject::Create("Crate");
  go->transform()->SetLocalPosition({1, 2, 3});
  go->transform()->SetLocalEulerAngles({0, 90, 0});
  auto* reset = go->AddComponent<ResetTransform>();
  // The first frame is when the pose is remembered, so it must run before the crate is moved.
  world.RunFrame(1.0 / 60);

  go->transform()->SetLocalPosition({9, 9, 9});
  go->transform()->SetLocalRotation(Quat::Euler(45, 0, 0));
  go->transform()->SetLocalScale({2, 2, 2});
  // Stopping must leave the crate where it is; only the reset moves it back.
  reset->OnStop();
  EXPECT_EQ(go->transform()->localPosition(), Vector3(9, 9, 9));
  reset->OnReset();
  EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));
  // Rotations are compared by the angle between them, since rounding can make equal turns differ
  // slightly.
  EXPECT_LT(Quat::Angle(go->transform()->localRotation(), Quat::Euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(go->transform()->localScale(), Vector3(1));
}

}  // namespace
