// Turning bodies: the four torque modes, angular drag and MoveRotation.
#include "tests/engine/physics/PhysicsFixture.h"

namespace vexo::test {
namespace {

class AngularTest : public PhysicsTest {};

TEST_F(AngularTest, TorqueModesChangeSpinByTheirRules) {
  // A solid sphere of mass 2 and radius 0.5 has the inertia 2/5 m r^2 = 0.2.
  constexpr float inertia = 0.2f, dt = 0.02f;
  struct Case {
    ForceMode mode;
    float expectedSpin;  // after one step with 1 unit of torque about y
  } cases[] = {
      {ForceMode::Force, dt / inertia},
      {ForceMode::Acceleration, dt},
      {ForceMode::Impulse, 1 / inertia},
      {ForceMode::VelocityChange, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    GameObject* go = Sphere(Vector3(0, 10, 0), 0.5f);
    Rigidbody* rb = Body(go, 2, false);
    rb->SetAngularDrag(0);
    rb->AddTorque(Vector3(0, 1, 0), c.mode);
    Step();
    ExpectNear(rb->angularVelocity(), Vector3(0, c.expectedSpin, 0), 1e-4f, "after the torque");
    Step();  // a torque lasts one step
    ExpectNear(rb->angularVelocity(), Vector3(0, c.expectedSpin, 0), 1e-4f, "one step later");
    DestroyImmediate(go);
  }
}

TEST_F(AngularTest, AngularDragSlowsTheSpinAndKinematicBodiesTurnByMoveRotation) {
  GameObject* free = Sphere(Vector3(0, 10, 0), 0.5f);
  Rigidbody* spinning = Body(free, 1, false);
  spinning->SetAngularDrag(0);
  spinning->SetAngularVelocity(Vector3(0, 5, 0));
  GameObject* dragged = Sphere(Vector3(5, 10, 0), 0.5f);
  Rigidbody* slowed = Body(dragged, 1, false);
  slowed->SetAngularDrag(2);
  slowed->SetAngularVelocity(Vector3(0, 5, 0));
  GameObject* door = Box(Vector3(10, 0, 0), Vector3(1, 2, 0.2f));
  Rigidbody* hinge = Body(door);
  hinge->SetIsKinematic(true);
  const Quaternion open = Quat::Euler(0, 90, 0);
  hinge->MoveRotation(open);
  Step(50);  // one second
  EXPECT_NEAR(spinning->angularVelocity().y, 5, 1e-3f);
  // The same rule as linear drag: each step keeps 1 / (1 + drag dt).
  EXPECT_NEAR(slowed->angularVelocity().y, 5 * std::pow(1 / (1 + 2 * 0.02f), 50.0f), 0.02f);
  EXPECT_LT(Quat::Angle(hinge->rotation(), open), 0.01f);
  EXPECT_LT(Quat::Angle(door->transform()->rotation(), open), 0.01f);
  EXPECT_NEAR(door->transform()->position().x, 10, 1e-5f) << "turning does not move it";
}

}  // namespace
}  // namespace vexo::test
