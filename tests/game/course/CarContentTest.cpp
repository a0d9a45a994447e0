// The authored cars and skills, loaded with every game type (their
// templates carry projectiles and course parts): catalogue order, prices and
// crowns, ratings, models, explosion parts, effects and skill icons.
#include <numeric>
#include <set>
#include <typeinfo>

#include "engine/app/Device.h"
#include "engine/assets/Prefab.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Layers.h"
#include "game/car/NiboCarController.h"
#include "game/car/NiboCarExplosiveBody.h"
#include "game/car/NiboCarVisuals.h"
#include "game/car/NiboSkill.h"
#include "game/data/NiboCarList.h"
#include "game/projectile/LinearProjectile.h"
#include "engine/render/ParticleSystem.h"
#include "tests/game/course/CourseFixture.h"

namespace vexo {
namespace {

using CarContentTest = CourseFixture;

// Walks the car list in its stored order and carries the previous car's price and crown total
// along, so the order itself is under test. No frame is run, so each prefab is examined as
// Instantiate leaves it.
TEST_F(CarContentTest, EveryCarLoadsWithItsModelsPartsAndEffects) {
  auto list = AssetDatabase::Load<NiboCarList>("data/car_list");
  ASSERT_GE(list->cars().size(), 6u);
  const NiboCarDataSet& first = *list->cars().front();
  EXPECT_EQ(first.id, "001");
  EXPECT_EQ(first.priceGem, 0);
  EXPECT_EQ(first.purchaseRequirement, (std::array<int, 4>{}));
  std::set<std::string> kinds;
  // Starting both at -1 lets the first car through: its price of 0 passes the strict check against
  // -1, and its 0 crowns pass the other.
  int bikes = 0, previousPrice = -1, previousCrowns = -1;
  for (const auto& entry : list->cars()) {
    const NiboCarDataSet& data = *entry;
    SCOPED_TRACE(data.id);
    EXPECT_GT(data.priceGem, previousPrice) << "each car costs more than the one before";
    // The four requirements are compared as one sum, so crowns may move between slots: {3, 0, 0,
    // 0} followed by {1, 1, 1, 0} still passes, as 3 is not below 3.
    const int crowns = std::accumulate(data.purchaseRequirement.begin(), data.purchaseRequirement.end(), 0);
    EXPECT_GE(crowns, previousCrowns) << "and asks for at least as many crowns";
    previousPrice = data.priceGem;
    previousCrowns = crowns;
    for (const auto* skill : {&data.skill_1, &data.skill_2}) {
      // typeid on the dereferenced skill gives its concrete class, so two skills of one class
      // count once. An empty slot is skipped.
      if (*skill) kinds.insert(typeid(*skill->Get()).name());
    }

    GameObject* car = Instantiate(*data.mCar.Get());
    auto* visuals = car->GetComponent<NiboCarVisuals>();
    ASSERT_TRUE(visuals);
    auto* controller = visuals->carController.get();
    ASSERT_TRUE(controller);
    // The speed and steering shown for a car must equal what its prefab drives with, so a change
    // to one has to be made in the other too.
    EXPECT_FLOAT_EQ(data.GetVelocity(), controller->maxSpeedForward);
    EXPECT_FLOAT_EQ(data.GetCurve(), controller->maxSteering);
    EXPECT_GE(data.GetVelocity(), 40);
    EXPECT_LE(data.GetVelocity(), 78);
    EXPECT_GE(data.GetCurve(), 85);
    EXPECT_LE(data.GetCurve(), 245);
    for (auto* p : {&visuals->particlesSideFriction, &visuals->particlesSideCollision, &visuals->particlesLanding,
                    &visuals->particlesDrifting, &visuals->particlesBoost, &visuals->particlesInivisble}) {
      EXPECT_TRUE(*p);
    }
    EXPECT_FALSE(visuals->wheelsFront.empty() || visuals->wheelsBack.empty());
    // The visuals class tells a bike from a car. The count checked after the loop proves that this
    // branch has run.
    if (dynamic_cast<NiboBikeVisuals*>(visuals)) {
      ++bikes;
      ASSERT_TRUE(visuals->vehicleBody);
      EXPECT_TRUE(visuals->wheelsFront.front()->IsChildOf(visuals->vehicleBody.get())) << "the wheels lean with the body";
    }
    // The explosion parts are seen and are debris: nothing but the car's body collects a cube.
    auto* explosive = car->GetComponent<NiboCarExplosiveBody>();
    ASSERT_TRUE(explosive && explosive->partsContainer);
    const auto parts = explosive->partsContainer->GetComponentsInChildren<Rigidbody>(true);
    EXPECT_GE(parts.size(), 3u);
    for (Rigidbody* part : parts) {
      EXPECT_TRUE(part->GetComponentInChildren<MeshRenderer>(true));
      // The layer is looked up by name, so renumbering the layers does not break the check.
      EXPECT_EQ(part->gameObject()->layer(), LayerMask::NameToLayer("Debris"));
      EXPECT_TRUE(part->GetComponent<SimpleCarParticles>());
    }

    GameObject* ui = Instantiate(*data.mCarUI.Get());
    auto* shown = ui->GetComponent<NiboCarVisualUI>();
    ASSERT_TRUE(shown && shown->visual);
    EXPECT_FALSE(shown->visual->GetComponentsInChildren<MeshRenderer>(true).empty());
    shown->Hide();
    EXPECT_FALSE(shown->visual->activeSelf());
    GameObject* menu = Instantiate(*data.mCarMainMenu.Get());
    EXPECT_TRUE(menu->GetComponent<NiboCarVisualMainMenu>());
  }
  // Exact, not a minimum: the four are the kinds loaded by the next test, and a fifth kind on some
  // car would fail here until the number is raised.
  EXPECT_EQ(kinds.size(), 4u) << "every skill kind is on some car";
  EXPECT_GE(bikes, 1);
}

// Each skill's concrete type is settled by a dynamic_cast before its own fields are read; the loop
// at the end then applies the checks shared by the four kinds.
TEST_F(CarContentTest, EverySkillKindLoadsWithItsIconsAndEffect) {
  auto boost = AssetDatabase::Load<NiboSkill>("data/skills/booster");
  ASSERT_TRUE(dynamic_cast<const Booster*>(boost.get()));
  EXPECT_FLOAT_EQ(boost->coolTime, 6);
  EXPECT_EQ(boost->clips.size(), 1u);
  EXPECT_TRUE(dynamic_cast<const Invisible*>(AssetDatabase::Load<NiboSkill>("data/skills/invisibility").get()));
  auto blink = AssetDatabase::Load<NiboSkill>("data/skills/blink");
  ASSERT_TRUE(dynamic_cast<const Blink*>(blink.get()));
  // A mask of 0 selects no layer at all, so at least one bit has to be set for the blink to have a
  // road to look for.
  EXPECT_NE(static_cast<const Blink&>(*blink).roadLayer.value, 0u);
  auto fireball = AssetDatabase::Load<NiboSkill>("data/skills/fireball");
  ASSERT_TRUE(dynamic_cast<const BangSnaps*>(fireball.get()));
  // The static_cast relies on the asserted dynamic_cast just before it; keep that assertion first.
  EXPECT_TRUE(static_cast<const BangSnaps&>(*fireball).fireballTemplate.RootHas<projectile::LinearProjectile>());
  EXPECT_TRUE(static_cast<const Blink&>(*blink).blinkTemplate.RootHas<ParticleSystem>());
  for (const auto& skill : {boost, blink, fireball, AssetDatabase::Load<NiboSkill>("data/skills/invisibility")}) {
    SCOPED_TRACE(skill->skillName.GetContent(Device::Language::English));
    EXPECT_FALSE(skill->skillName.GetContent(Device::Language::Korean).empty());
    EXPECT_FALSE(skill->description.GetContent(Device::Language::English).empty());
    ASSERT_TRUE(skill->iconIdle && skill->iconPressed);
    // Different textures are required, since sharing one would make a press invisible on the
    // button.
    EXPECT_NE(skill->iconIdle->texture, skill->iconPressed->texture);
    EXPECT_EQ(skill->iconIdle->texture->width(), 128);
    EXPECT_GT(skill->coolTime, 0);
    EXPECT_FALSE(skill->clips.empty());
  }
}

}  // namespace
}  // namespace vexo
