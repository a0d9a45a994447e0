#include <gtest/gtest.h>

#include "game/car/NiboCarCamera.h"
#include "tests/game/car/CarFixture.h"

namespace vexo::test {
namespace {

class CameraTest : public CarWorldTest {
 protected:
  void SetUp() override {
    CarWorldTest::SetUp();
    MakeFloor();
    car = MakeCar();
    cam = GameObject::Create("Camera")->AddComponent<NiboCarCamera>();
    cam->focusAreaSize = {10, 10};
    cam->lookAheadDistance = {4, 6};
    Step();
    cam->SetFollowCar(car.controller);
  }
  // Moves the car without physics and runs the camera's late tick (frame time 0.02).
  void MoveCar(const Vector3& p, const Vector3& velocity) {
    car.sphere->transform()->SetPosition(p);
    car.controller->mBounds->Sync(p);
    car.body->SetVelocity(velocity);
    cam->LateUpdate();
  }
  Vector3 Back() const { return Quat::Euler(60, 0, 0) * Vec3::back; }

  TestCar car;
  NiboCarCamera* cam = nullptr;
};

TEST_F(CameraTest, StartsBehindAndAboveTheCar) {
  const Vector3 p = car.sphere->transform()->position();
  EXPECT_NEAR(Vec3::Distance(cam->transform()->position(), p + Back() * 50.0f), 0, 1e-3f);
  EXPECT_GT(cam->transform()->position().y, p.y);
  EXPECT_LT(cam->transform()->position().z, p.z);
  EXPECT_TRUE(cam->followObject);
}

// The height eases after the car's (a jump or a drop does not jolt the view).
TEST_F(CameraTest, MovingInsideTheBoxOnlyChangesTheHeight) {
  const Vector3 start = cam->transform()->position();
  MoveCar({2, 3, 1}, {0, 0, 0});  // bounds x -1..3 and z -1..3 stay inside -5..5
  const Vector3 now = cam->transform()->position();
  EXPECT_FLOAT_EQ(now.x, start.x);
  EXPECT_FLOAT_EQ(now.z, start.z);
  EXPECT_NEAR(now.y - start.y, NiboCarCamera::kHeightFollowRate * 0.02f, 1e-4f) << "a step of the way up";
  EXPECT_EQ(cam->focusArea.velocity, Vec3::zero);
  for (int i = 0; i < 60; ++i) MoveCar({2, 3, 1}, {0, 0, 0});
  EXPECT_NEAR(cam->transform()->position().y - start.y, 1, 1e-3f) << "there after a second";
}

TEST_F(CameraTest, LooksAheadWhileDraggedAndCutsShortOnceWhenBraking) {
  // Bounds are 2 wide: at x = 5 their right edge pushes the box 1 along.
  MoveCar({5, 2, 0}, {30, 0, 0});
  EXPECT_FLOAT_EQ(cam->focusArea.velocity.x, 1);
  EXPECT_FLOAT_EQ(cam->targetLookAhead.x, 4);
  EXPECT_FALSE(cam->lookAheadStopX);
  EXPECT_NEAR(cam->currentLookAhead.x, 4 * 0.02f, 1e-5f);
  for (int i = 1; i <= 20; ++i) MoveCar({5.0f + i, 2, 0}, {30, 0, 0});
  const float lead = cam->currentLookAhead.x;
  EXPECT_GT(lead, 4 * 0.02f);
  EXPECT_LT(lead, 4);
  // Braking while the box still moves: a quarter of the way from here, once.
  MoveCar({26.5f, 2, 0}, {-5, 0, 0});
  EXPECT_TRUE(cam->lookAheadStopX);
  const float cut = lead + (4 - lead) * 0.25f;
  EXPECT_NEAR(cam->targetLookAhead.x, cut, 1e-5f);
  MoveCar({27, 2, 0}, {-5, 0, 0});
  EXPECT_NEAR(cam->targetLookAhead.x, cut, 1e-5f);
  // The camera sits at the box centre plus the lead.
  const Vector3 at = cam->transform()->position();
  EXPECT_NEAR(at.x, cam->focusArea.center.x + cam->currentLookAhead.x, 1e-4f);
  // Along z the second look-ahead distance is used.
  MoveCar({27, 2, 10}, {0, 0, 30});
  EXPECT_FLOAT_EQ(cam->targetLookAhead.z, 6);
  EXPECT_FLOAT_EQ(cam->lookAheadDirection.y, 1);
}

TEST_F(CameraTest, FocusFollowSnapsAndClearsTheLookAhead) {
  for (int i = 0; i < 10; ++i) MoveCar({5.0f + i, 2, 0}, {30, 0, 0});
  cam->topDownOffset = {0, 0, 3};
  cam->FocusFollow();
  const Vector3 p = car.sphere->transform()->position();
  EXPECT_EQ(cam->currentLookAhead, Vec3::zero);
  EXPECT_EQ(cam->targetLookAhead, Vec3::zero);
  EXPECT_TRUE(cam->lookAheadStopX);
  EXPECT_TRUE(cam->lookAheadStopZ);
  EXPECT_FLOAT_EQ(cam->focusArea.left, p.x - 5);
  EXPECT_NEAR(Vec3::Distance(cam->transform()->position(), p + Back() * 50.0f + Vector3(0, 0, 3)), 0, 1e-3f);
}

// A teleport: from the very next frame the view is on the car's new place
// (not a frame of the portal it left), centred on it without a lead, for
// three physics steps; then it follows as before.
TEST_F(CameraTest, TeleportSnapsTheViewOntoTheCarsNewPlace) {
  for (int i = 0; i < 10; ++i) MoveCar({5.0f + i, 2, 0}, {30, 0, 0});  // leading to +x
  NiboCarCamera::skipFollowing().Invoke();
  EXPECT_TRUE(cam->followObject);
  const Vector3 arrival{60, 2, 60};
  car.sphere->transform()->SetPosition(arrival);
  car.body->SetVelocity(Vec3::zero);  // as the teleport floor leaves it
  for (int i = 0; i < 3; ++i) {
    Step();
    const Vector3 p = car.sphere->transform()->position();
    EXPECT_NEAR(Vec3::Distance(cam->transform()->position(), p + Back() * 50.0f), 0, 1e-2f) << "step " << i;
    EXPECT_EQ(cam->currentLookAhead, Vec3::zero);
  }
  // Following again: the box is centred where the car arrived.
  Step();
  EXPECT_NEAR(cam->focusArea.center.x, arrival.x, 0.5f);
  EXPECT_NEAR(cam->focusArea.center.z, arrival.z, 0.5f);
}

TEST_F(CameraTest, InactiveCameraIgnoresTheSkip) {
  cam->gameObject()->SetActive(false);
  NiboCarCamera::skipFollowing().Invoke();
  cam->gameObject()->SetActive(true);
  EXPECT_TRUE(cam->followObject);
}

}  // namespace
}  // namespace vexo::test
