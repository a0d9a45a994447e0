/*
 * Casts the car's skills and checks their effect on the controller, the car's position and the
 * sounds played. A skill needs an owner before it is cast: the slot gets both through SetSkill()
 * and adds the cooldown, while the other tests call SetOwner() and OnCast() directly and so bypass
 * the cooldown. The blink tests also build walls and compare the landing point with one worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include "game/car/NiboCarVisuals.h"
#include "game/car/SkillInputUI.h"
#include "tests/game/car/CarFixture.h"

namespace vexo::test {
namespace {

class SkillTest : public CarWorldTest {
 protected:
  void SetUp() override {
    CarWorldTest::SetUp();
    MakeFloor();
    car = MakeCar();
    car.sphere->SetLayer(8);  // the car's own layer: blink rays look for walls only
    visuals = car.root->AddComponent<NiboCarVisuals>();
    visuals->carController.Reset(car.controller);
    visuals->vehicleContainer.Reset(car.model->transform());
    // Counts the sounds, which tells the tests whether a cast went through, and checks on each one
    // that the pitch is 1.
    services.playEffect = [this](const std::shared_ptr<const AudioClip>&, float pitch) {
      ++sounds;
      EXPECT_FLOAT_EQ(pitch, 1);
    };
    clip = Tone("a");
    slot = GameObject::Create("Slot")->AddComponent<SkillInputUI>();
    Step();
  }

  static std::shared_ptr<const AudioClip> Tone(const std::string& name) {
    const std::vector<float> samples(64, 0.0f);
    return AudioClip::FromFloat(name, samples, 1, 8000);
  }
  template <typename S>
  std::shared_ptr<S> Make(float coolTime = 2) {
    auto s = std::make_shared<S>();
    s->coolTime = coolTime;
    s->clips = {clip};
    return s;
  }
  // A wall whose face towards the car passes through `facePoint` with normal `normal` (horizontal).
  GameObject* MakeWall(const Vector3& facePoint, float yaw) {
    const Quaternion q = Quat::Euler(0, yaw, 0);
    // The box is 1 deep, so its centre sits half a unit behind the face. With yaw 0 and a face
    // point at z 2, the centre is at z 2.5.
    const Vector3 center = facePoint + q * Vec3::forward * 0.5f;
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPositionAndRotation(center, q);
    wall->AddComponent<BoxCollider>()->SetSize({20, 10, 1});
    return wall;
  }

  TestCar car;
  NiboCarVisuals* visuals = nullptr;
  std::shared_ptr<const AudioClip> clip;
  SkillInputUI* slot = nullptr;
  int sounds = 0;
};

// A cooldown of 0 is raised to 0.5, so a skill can't be cast without pause. After 0.2 the slot is
// still locked and a cast neither plays a sound nor boosts; a further 0.3 completes the 0.5 and
// unlocks it.
TEST_F(SkillTest, ZeroCoolTimeBecomesHalfASecondAndCastingDuringItDoesNothing) {
  slot->SetSkill(visuals, Make<Booster>(0));
  EXPECT_FLOAT_EQ(slot->skillCoolTime, 0.5f);
  slot->CastSkill();
  EXPECT_EQ(sounds, 1);
  EXPECT_FLOAT_EQ(car.controller->getBoostMultiplier(), 2);
  // Ends the first boost, so the multiplier of 1 further down proves the locked cast had no
  // effect.
  car.controller->StopBooster();
  slot->UpdateCooltime(0.2f);
  EXPECT_FALSE(slot->Castable());
  slot->CastSkill();
  EXPECT_EQ(sounds, 1);
  EXPECT_FLOAT_EQ(car.controller->getBoostMultiplier(), 1);
  slot->UpdateCooltime(0.3f);
  EXPECT_TRUE(slot->Castable());
  slot->CastSkill();
  EXPECT_EQ(sounds, 2);
}

// No step runs between casting and checking, so the counters still hold their full 1.5. DeCast()
// must end each effect at once instead of waiting for them to run out.
TEST_F(SkillTest, BoostAndInvisibility) {
  car.controller->OnBooster(3, 1.5f, {0, 0, 0});
  auto boost = Make<Booster>();
  boost->SetOwner(visuals);
  boost->OnCast();  // the later boost wins
  EXPECT_FLOAT_EQ(car.controller->getBoostMultiplier(), 2);
  EXPECT_FLOAT_EQ(car.controller->boostCount, 1.5f);
  boost->DeCast();
  EXPECT_FLOAT_EQ(car.controller->getBoostMultiplier(), 1);

  auto hide = Make<Invisible>();
  hide->SetOwner(visuals);
  hide->OnCast();
  EXPECT_FLOAT_EQ(car.controller->getInvisibleCount(), 1.5f);
  hide->DeCast();
  EXPECT_FALSE(car.controller->IsInvisible());
}

TEST_F(SkillTest, BlinkOnOpenRoadMovesFiveAlongTheModelsFacing) {
  // Only the model is turned, not the sphere. Yaw 90 points it along +x, so the jump of 5 must go
  // along x.
  car.model->transform()->SetRotation(Quat::Euler(0, 90, 0));
  auto blink = Make<Blink>();
  blink->roadLayer = LayerMask(1u << 0);
  blink->SetOwner(visuals);
  const Vector3 start = car.sphere->transform()->position();
  blink->OnCast();
  EXPECT_NEAR(Vec3::Distance(car.sphere->transform()->position(), start + Vector3(5, 0, 0)), 0, 1e-4f);
  EXPECT_EQ(sounds, 1);
}

// Walls stand at 45 degrees to the path. With the wall at 2, the car stops 0.1 off its face at
// about (-0.07, 2, 1.93), having used 1.93 of its 5. The remaining 3.07 run along the wall and end
// near (-2.24, 2, 4.10). With the wall at 4.95 only about 0.12 is left, and the jump ends there
// without a slide.
TEST_F(SkillTest, BlinkSlidesAlongAWallAndStopsWhenAlmostDone) {
  struct Case {
    const char* name;
    float wallDistance;
    bool slides;
  };
  const Case cases[] = {{"wall at 2 slides along it", 2, true}, {"wall at 4.95 ends the jump", 4.95f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    car.sphere->transform()->SetPosition({0, 2, 0});
    const Vector3 start{0, 2, 0};
    // The wall faces back-left at 45 degrees; its face crosses the car's path at wallDistance.
    GameObject* wall = MakeWall({0, 2, c.wallDistance}, 45);
    auto blink = Make<Blink>();
    blink->roadLayer = LayerMask(1u << 0);
    blink->SetOwner(visuals);
    blink->OnCast();

    const Vector3 n = Vec3::Normalized(Vector3(-1, 0, -1));
    const Vector3 atWall = Vector3(0, 2, c.wallDistance) + n * 0.1f;  // lift: root at height 0
    Vector3 expect = atWall;
    if (c.slides) {
      const Vector3 slide = Vec3::Normalized(Vector3(-1, 0, 1));
      expect = atWall + slide * (5 - Vec3::Distance(start, atWall));
    }
    EXPECT_NEAR(Vec3::Distance(car.sphere->transform()->position(), expect), 0, 1e-3f) << glm::to_string(car.sphere->transform()->position()) << " want " << glm::to_string(expect);
    // Must be gone at once, or the next case's jump would hit this wall first.
    DestroyImmediate(wall);
  }
}

// With roadLayer left at its default the wall at z 2 is not seen, and the car lands at the full
// distance of 5 beyond it.
TEST_F(SkillTest, BlinkWithoutRoadLayersIgnoresWalls) {
  MakeWall({0, 2, 2}, 0);
  auto blink = Make<Blink>();
  blink->SetOwner(visuals);
  blink->OnCast();
  EXPECT_NEAR(car.sphere->transform()->position().z, 5, 1e-4f);
}

TEST_F(SkillTest, FireballWithoutAnInstanceOnlyPlaysTheSound) {
  auto fire = Make<BangSnaps>();
  fire->SetOwner(visuals);
  // The object count before and after shows that nothing was spawned.
  const size_t objects = world.objectCount();
  fire->OnCast();
  EXPECT_EQ(sounds, 1);
  EXPECT_EQ(world.objectCount(), objects);
}

TEST_F(SkillTest, RandomClipAmongSeveral) {
  auto s = Make<Booster>();
  EXPECT_EQ(s->GetRandomClip(), clip);
  s->clips.clear();
  EXPECT_EQ(s->GetRandomClip(), nullptr);
  auto other = Tone("b");
  s->clips = {clip, other};
  bool sawFirst = false, sawSecond = false;
  // If both clips are equally likely, 64 draws miss one of them with a chance of 2 in 2^64, so the
  // random choice won't make this test flicker.
  for (int i = 0; i < 64; ++i) {
    auto c = s->GetRandomClip();
    sawFirst |= c == clip;
    sawSecond |= c == other;
  }
  EXPECT_TRUE(sawFirst && sawSecond);
}

}  // namespace
}  // namespace vexo::test
