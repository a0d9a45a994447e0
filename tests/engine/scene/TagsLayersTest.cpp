// Tags find only live, active objects; the 32 layers have names, masks and a
// symmetric collision matrix.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace vexo {
namespace {

TEST(Tags, FindSkipsInactiveAndDestroyedObjects) {
  World world;
  GameObject* first = GameObject::Create("First");
  GameObject* hidden = GameObject::Create("Hidden");
  GameObject* child = GameObject::Create("ChildOfHidden");
  GameObject* doomed = GameObject::Create("Doomed");
  GameObject* other = GameObject::Create("Other");
  for (GameObject* go : {first, hidden, child, doomed}) go->SetTag("Player");
  other->SetTag("Obstacle");
  // The child stays active itself and is hidden through its parent alone.
  child->transform()->SetParent(hidden->transform());
  hidden->SetActive(false);
  Destroy(doomed);
  // Destroy takes effect at the end of a frame, so one has to pass before the lookups.
  world.RunFrame(1.0 / 60);

  EXPECT_EQ(GameObject::FindWithTag("Player"), first);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), std::vector<GameObject*>{first});
  EXPECT_EQ(GameObject::FindWithTag("Untagged-nothing"), nullptr);
  EXPECT_TRUE(other->CompareTag("Obstacle"));
  hidden->SetActive(true);
  // First, hidden and child; the destroyed object stays gone.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 3u);
}

TEST(Layers, NamesMasksAndTheCollisionMatrix) {
  // Names and collision pairs are shared by the whole process, so they are reset here and again at
  // the end.
  Layers::ResetDefaults();
  Layers::SetName(8, "Player");
  Layers::SetName(9, "Obstacle");
  struct Case {
    const char* name;
    int layer;
  } cases[] = {{"Default", 0}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}, {"Player", 8}, {"Obstacle", 9},
               {"NoSuchLayer", -1}, {"", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    // Names that belong to no layer give -1, which has no name to turn back into.
    if (c.layer >= 0) {
      EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
    }
  }
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  EXPECT_EQ(LayerMask::LayerToName(-1), "");
  // Bits 8 and 4 make 256 + 16 = 272; the unknown name adds nothing.
  EXPECT_EQ(LayerMask::GetMask({"Player", "Water", "NoSuchLayer"}).value, (1u << 8) | (1u << 4));
  EXPECT_TRUE(LayerMask::GetMask({"Player"}).Contains(8));
  EXPECT_FALSE(LayerMask::GetMask({"Player"}).Contains(9));
  // Layers run from 0 to 31, and shifting a 32-bit value by 32 is undefined in C++, so 32 needs an
  // answer of its own.
  EXPECT_FALSE(LayerMask().Contains(32));
  EXPECT_THROW(Layers::SetName(32, "Far"), std::out_of_range);

  World world;
  GameObject* go = GameObject::Create("Go");
  go->SetLayer(31);
  EXPECT_EQ(go->layer(), 31);
  // Setters throw on a layer out of range, while the lookups above answer with an empty string or
  // false.
  EXPECT_THROW(go->SetLayer(32), std::out_of_range);
  EXPECT_THROW(go->SetLayer(-1), std::out_of_range);

  EXPECT_TRUE(Layers::Collide(8, 9));
  // Set in one order and read in both; the pair (8, 8) is untouched.
  Layers::SetCollide(8, 9, false);
  EXPECT_FALSE(Layers::Collide(8, 9));
  EXPECT_FALSE(Layers::Collide(9, 8)) << "the matrix is symmetric";
  EXPECT_TRUE(Layers::Collide(8, 8));
  // A layer out of range collides with nothing and does not throw.
  EXPECT_FALSE(Layers::Collide(8, 40));
  EXPECT_EQ(Layers::CollisionMaskOf(8) & (1u << 9), 0u);
  Layers::ResetDefaults();
  EXPECT_TRUE(Layers::Collide(8, 9));
  // The reset drops the added names as well as the changed pairs.
  EXPECT_EQ(LayerMask::NameToLayer("Player"), -1);
}

}  // namespace
}  // namespace vexo
