/*
 * Checks how the ground under the car is found and what it does to the car and to the on-screen
 * notice. A surface component holds its own parameters or copies them from a shared asset, the
 * controller picks up the surface it stands on while stepping, and the notice then reads the car's
 * state to choose its text. A step is therefore needed between changing a surface and looking at
 * the result.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/UIModule.h"
#include "game/car/SurfaceTip.h"
#include "tests/game/car/CarFixture.h"

namespace vexo::test {
namespace {

class SurfaceTest : public CarWorldTest {};

TEST_F(SurfaceTest, SharedAssetReplacesTheInlineRecord) {
  auto data = std::make_shared<SurfaceData>();
  data->parameters = NiboCarSurfaceParameters(0.5f);
  data->parameters.surfaceType = SurfaceType::Ice;
  data->parameters.useSteeringForce = false;
  data->parameters.name = "slush";
  GameObject* go = GameObject::Create("Ground");
  // Kept inactive so that the asset and the inline record are both set before the component wakes.
  // On an active object the copy would have run before surfaceData was assigned.
  go->SetActive(false);
  auto* surface = go->AddComponent<NiboCarSurface>();
  surface->surfaceData = data;
  // Deliberately differs from the asset's Ice, so the check below can tell which record won.
  surface->parameters.surfaceType = SurfaceType::Bomb;
  go->SetActive(true);  // created: copies the asset
  EXPECT_EQ(surface->parameters.surfaceType, SurfaceType::Ice);
  EXPECT_EQ(surface->parameters.name, "slush");
  EXPECT_FALSE(surface->parameters.useSteeringForce);
  EXPECT_FLOAT_EQ(surface->parameters.lateralFrictionMultiplier, 0.5f);
}

// The floor carries no surface itself. The search climbs from it to Lane, which is Ice, and must
// stop there before reaching Section, which is Bomb.
TEST_F(SurfaceTest, NearestSurfaceUpwardFromTheHitColliderWins) {
  GameObject* outer = GameObject::Create("Section");
  AddSurface(outer, SurfaceType::Bomb);
  GameObject* mid = GameObject::Create("Lane");
  mid->transform()->SetParent(outer->transform());
  AddSurface(mid, SurfaceType::Ice);
  GameObject* floor = MakeFloor();
  floor->transform()->SetParent(mid->transform());
  TestCar car = MakeCar();
  Step();
  EXPECT_EQ(car.controller->getSurfaceType(), SurfaceType::Ice);
  EXPECT_TRUE(car.controller->HitSurfaceInFrame());
}

TEST_F(SurfaceTest, OffTheIceTheThrottleIsNoLongerForced) {
  GameObject* ice = MakeGround("Ice", {0, -0.5f, 0}, {10, 1, 10});
  AddSurface(ice, SurfaceType::Ice);
  // Centred at z 30 and 50 long, it begins at z 5, just where the ice ends. It has no surface
  // component, so it counts as Base.
  MakeGround("Plain", {0, -0.5f, 30}, {10, 1, 50});
  TestCar car = MakeCar();
  Step();
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 1);
  car.sphere->transform()->SetPosition({0, 2, 30});
  // Clears the throttle the ice left at 1. If the ice still counted, the next step would force it
  // open again.
  car.controller->setMotor(0);
  Step();
  EXPECT_EQ(car.controller->getSurfaceType(), SurfaceType::Base);
  EXPECT_FALSE(car.controller->HitSurfaceInFrame());
  EXPECT_FLOAT_EQ(car.controller->getMotor(), 0);
}

TEST_F(SurfaceTest, NoticeShowsTheGroundAndHoldsInTheAir) {
  RegisterUITypes();
  // Returns each key in angle brackets, so the expected strings below show exactly which text key
  // the notice asked for.
  services.dynamicText = [](const std::string& key) {
    return key == "surfaceFormat" ? std::string("Surface Type : {0}") : "<" + key + ">";
  };
  GameObject* floor = MakeFloor();
  NiboCarSurface* surface = AddSurface(floor, SurfaceType::Base);
  TestCar car = MakeCar();
  GameObject* go = GameObject::Create("Tip");
  go->SetTransformType<RectTransform>();
  auto* name = go->AddComponent<Text>();
  GameObject* go2 = GameObject::Create("TipDescription");
  go2->SetTransformType<RectTransform>();
  auto* description = go2->AddComponent<Text>();
  name->SetText("authored");
  auto* tip = go->AddComponent<SurfaceTip>();
  tip->surfaceTypeTMP.Reset(name);
  tip->surfaceDescptionTMP.Reset(description);
  tip->SetCar(car.controller);
  Step();
  tip->DisplayDescription();
  Step();
  EXPECT_EQ(name->GetText(), "authored");  // Base at the start: the authored text stays

  surface->parameters.surfaceType = SurfaceType::Ice;
  Step(2);
  EXPECT_EQ(name->GetText(), "Surface Type : <iceSurfaceName>");
  EXPECT_EQ(description->GetText(), "(<iceSurfaceDes>)");
  surface->parameters.surfaceType = SurfaceType::Bomb;
  // While the car is invisible the notice shows a dash and an empty description, whatever the
  // ground is.
  car.controller->OnInvisible(10);
  Step(2);
  EXPECT_EQ(name->GetText(), "Surface Type : -");
  EXPECT_EQ(description->GetText(), "");

  car.explosive->exploded = true;  // keep the bomb ground from ending the test
  surface->parameters.surfaceType = SurfaceType::Force;
  // From a height of 100 the car can't land within two steps, so the floor's new Force type must
  // not show up in the text.
  car.sphere->transform()->SetPosition({0, 100, 0});
  Step(2);
  EXPECT_EQ(name->GetText(), "Surface Type : -");  // in the air nothing changes
}

}  // namespace
}  // namespace vexo::test
