// Rigid bodies: forces, materials, kinematic pushing, constraints, interpolation
// and repeatability.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "tests/engine/physics/PhysicsFixture.h"

namespace vexo::test {
namespace {

class BodyTest : public PhysicsTest {
 protected:
  GameObject* Ground() { return Box(Vector3(0, -0.5f, 0), Vector3(200, 1, 200), Quat::identity, "Ground"); }
};

TEST_F(BodyTest, ForceModesChangeVelocityByTheirRules) {
  struct Case {
    ForceMode mode;
    float mass;
    float expectedSpeed;  // after one step of dt 0.02 with 10 units along x
  };
  const Case cases[] = {
      {ForceMode::Force, 2, 10 * 0.02f / 2},
      {ForceMode::Acceleration, 2, 10 * 0.02f},
      {ForceMode::Impulse, 2, 10.0f / 2},
      {ForceMode::VelocityChange, 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    GameObject* go = Sphere(Vector3(0, 10, 0), 0.5f);
    Rigidbody* rb = Body(go, c.mass, false);
    rb->SetAngularDrag(0);
    rb->AddForce(Vector3(10, 0, 0), c.mode);
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
    Step();  // forces last one step, the rest keeps its speed
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
    DestroyImmediate(go);
  }
}

TEST_F(BodyTest, GravityDragAndKinematicSettings) {
  GameObject* falling = Sphere(Vector3(0, 100, 0), 0.5f);
  Rigidbody* rb = Body(falling);
  GameObject* floating = Sphere(Vector3(5, 100, 0), 0.5f);
  Rigidbody* still = Body(floating, 1, false);
  GameObject* dragged = Sphere(Vector3(10, 100, 0), 0.5f);
  Rigidbody* slow = Body(dragged, 1, false);
  slow->SetDrag(2);
  slow->SetVelocity(Vector3(10, 0, 0));
  Step(50);  // one second
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-2f);
  EXPECT_NEAR(falling->transform()->position().y, rb->position().y, 1e-6f);
  EXPECT_EQ(still->velocity(), Vector3(0));
  EXPECT_NEAR(slow->velocity().x, 10 * std::pow(1 / (1 + 2 * 0.02f), 50.0f), 0.05f);
  rb->SetIsKinematic(true);
  Vector3 held = rb->position();
  Step(10);
  EXPECT_EQ(rb->position(), held);
}

TEST_F(BodyTest, KinematicPlatformPushesADynamicBox) {
  enum class How { Transform, MovePosition };
  float z = 0;
  for (How how : {How::Transform, How::MovePosition}) {
    SCOPED_TRACE(int(how));
    Box(Vector3(0, -0.5f, z), Vector3(40, 1, 4));
    GameObject* platform = Box(Vector3(-3, 0.5f, z), Vector3(2, 1, 4));
    Rigidbody* platformBody = Body(platform);
    platformBody->SetIsKinematic(true);
    GameObject* crate = Box(Vector3(0, 0.5f, z), Vector3(1, 1, 1));
    Rigidbody* crateBody = Body(crate);
    Step(10);
    const float start = crateBody->position().x;
    for (int i = 0; i < 100; ++i) {
      Vector3 next = platformBody->position() + Vector3(0.05f, 0, 0);  // 2.5 m/s
      if (how == How::Transform) {
        platform->transform()->SetPosition(next);
      } else {
        platformBody->MovePosition(next);
      }
      Step();
    }
    // The platform's front face went from x = -2 to 3; the crate stays ahead of it.
    EXPECT_NEAR(platform->transform()->position().x, 2, 1e-4f);
    EXPECT_GT(crateBody->position().x, start + 2.5f);
    EXPECT_GE(crateBody->position().x - 0.5f, platform->transform()->position().x + 1 - 0.05f);
    z += 10;
  }
}

TEST_F(BodyTest, ContinuousCollisionStopsAFastSphereAtAThinWall) {
  struct Case {
    CollisionDetectionMode mode;
    bool stopped;
  };
  const Case cases[] = {{CollisionDetectionMode::Discrete, false},
                        {CollisionDetectionMode::ContinuousDynamic, true}};
  float z = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    Box(Vector3(0, 0, z), Vector3(0.2f, 4, 4));
    GameObject* shot = Sphere(Vector3(-5, 0, z), 0.1f);
    Rigidbody* rb = Body(shot, 1, false);
    rb->SetCollisionDetectionMode(c.mode);
    rb->SetVelocity(Vector3(300, 0, 0));  // 6 m per step
    Step(3);
    EXPECT_EQ(rb->position().x < 0, c.stopped) << rb->position().x;
    z += 10;
  }
}

TEST_F(BodyTest, MinimumFrictionWithAFrictionlessMaterialSlidesWithoutLosingSpeed) {
  Ground();
  auto slippery = std::make_shared<PhysicMaterial>();
  slippery->dynamicFriction = slippery->staticFriction = 0;
  slippery->bounciness = 0;
  slippery->frictionCombine = slippery->bounceCombine = PhysicMaterialCombine::Minimum;
  struct Case {
    std::shared_ptr<const PhysicMaterial> material;
    bool keepsSpeed;
  };
  const Case cases[] = {{slippery, true}, {nullptr, false}};
  float z = 0;
  for (const Case& c : cases) {
    GameObject* ball = Sphere(Vector3(0, 0.5f, z), 0.5f);
    z += 5;
    ColliderOf(ball)->SetSharedMaterial(c.material);
    Rigidbody* rb = Body(ball);
    Step(5);
    rb->SetVelocity(Vector3(5, 0, 0));
    Step(100);
    Vector3 v = rb->velocity();
    float speed = std::sqrt(v.x * v.x + v.z * v.z);
    if (c.keepsSpeed) {
      EXPECT_NEAR(speed, 5, 1e-3f);
      EXPECT_NEAR(Vec3::Magnitude(rb->angularVelocity()), 0, 1e-3f);  // slides, does not roll
    } else {
      EXPECT_LT(speed, 4.5f);  // default friction makes it roll and lose speed
    }
  }
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0, PhysicMaterialCombine::Minimum, 0.6f, PhysicMaterialCombine::Average), 0);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Minimum, 0.6f, PhysicMaterialCombine::Maximum), 0.6f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.5f, PhysicMaterialCombine::Multiply, 0.6f, PhysicMaterialCombine::Minimum), 0.3f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, PhysicMaterialCombine::Average, 0.6f, PhysicMaterialCombine::Average), 0.4f);
}

TEST_F(BodyTest, ExplosionPushesAwayFromTheCentreWithFallOffAndNotBeyondTheRadius) {
  const Vector3 centre(0, 10, 0);
  struct Case {
    Vector3 offset;
    bool pushed;
  };
  const Case cases[] = {{{1.5f, 0, 0}, true}, {{0, 0, -3}, true}, {{-2, 2, 0}, true}, {{7, 0, 0}, false}};
  std::vector<Rigidbody*> bodies;
  for (const Case& c : cases) {
    GameObject* piece = Box(centre + c.offset, Vector3(0.5f));
    bodies.push_back(Body(piece, 1, false));
  }
  for (Rigidbody* rb : bodies) rb->AddExplosionForce(500, centre, 6, 0, ForceMode::Force);
  Step();
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    Vector3 v = bodies[i]->velocity();
    if (!cases[i].pushed) {
      EXPECT_EQ(v, Vector3(0));
      continue;
    }
    EXPECT_GT(Vec3::Dot(v, Vec3::Normalized(cases[i].offset)), 0.9f * Vec3::Magnitude(v));
  }
  // Linear fall-off: the nearer piece (1.25 from its face) is faster than the one 2.75 away.
  float near = Vec3::Magnitude(bodies[0]->velocity()), far = Vec3::Magnitude(bodies[1]->velocity());
  EXPECT_NEAR(near / far, (1 - 1.25f / 6) / (1 - 2.75f / 6), 0.02f);
  // An upwards modifier lifts the push of a piece level with the centre.
  GameObject* level = Box(centre + Vector3(3, 0, 0), Vector3(0.5f));
  Rigidbody* lifted = Body(level, 1, false);
  lifted->AddExplosionForce(10, centre, 6, 2, ForceMode::Impulse);
  EXPECT_GT(lifted->velocity().y, 0);
}

TEST_F(BodyTest, FrozenRotationStaysFrozenUnderContact) {
  Box(Vector3(0, -0.5f, 0), Vector3(40, 1, 40), Quat::Euler(0, 0, 20));  // a slope
  GameObject* crate = Box(Vector3(0, 3, 0), Vector3(1, 1, 1), Quat::Euler(0, 30, 0));
  Rigidbody* rb = Body(crate);
  rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
  GameObject* hammer = Sphere(Vector3(-3, 3.2f, 0.3f), 0.4f);
  Body(hammer, 5)->SetVelocity(Vector3(8, 0, 0));  // strikes it off-centre
  Quaternion start = rb->rotation();
  for (int i = 0; i < 150; ++i) {
    Step();
    ASSERT_EQ(rb->rotation(), start) << "step " << i;
  }
  EXPECT_EQ(rb->angularVelocity(), Vector3(0));
  EXPECT_NE(rb->position(), Vector3(0, 3, 0));  // it did get hit and slide
  // Yaw still turns by hand (the car steers with MoveRotation).
  rb->MoveRotation(Quat::Euler(0, 45, 0));
  Step();
  EXPECT_NEAR(Quat::Angle(rb->rotation(), Quat::Euler(0, 45, 0)), 0, 1e-3f);
}

TEST_F(BodyTest, CollisionMatrixLetsLayersPassThrough) {
  Layers::SetName(13, "Debris");
  Layers::SetName(8, "Player");
  Layers::SetCollide(13, 8, false);
  Ground();
  GameObject* car = Box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1));
  car->SetLayer(8);
  Body(car);
  GameObject* debris = Box(Vector3(0, 3, 0), Vector3(1, 1, 1));
  debris->SetLayer(13);
  Rigidbody* piece = Body(debris);
  Step(100);
  EXPECT_NEAR(piece->position().y, 0.5f, 0.05f);  // fell through the car onto the ground

  // Changing the layer of a body resting on another lets it drop at once.
  GameObject* crate = Box(Vector3(5, 0.5f, 0), Vector3(1, 1, 1));
  crate->SetLayer(8);
  Body(crate);
  GameObject* top = Box(Vector3(5, 1.5f, 0), Vector3(1, 1, 1));
  Rigidbody* topBody = Body(top);
  Step(50);
  EXPECT_NEAR(topBody->position().y, 1.5f, 0.05f);
  top->SetLayer(13);
  Step(50);
  EXPECT_NEAR(topBody->position().y, 0.5f, 0.05f);
}

// A body rebuilt for a new collider keeps its simulated pose, unless its
// transform was written since: that write is a teleport and must not be lost
// (a car template placed at the start right after being cloned).
TEST_F(BodyTest, TransformWrittenBeforeARebuildStillTeleports) {
  GameObject* go = Sphere(Vector3(0, 2, 0), 0.5f);
  Rigidbody* rb = Body(go, 1, false);
  go->transform()->SetPosition(Vector3(5, 2, 30));
  go->AddComponent<BoxCollider>()->SetSize(Vector3(1, 1, 2));
  Step();
  EXPECT_NEAR(rb->position().z, 30, 1e-4f);
  EXPECT_NEAR(go->transform()->position().x, 5, 1e-4f);

  // Without a write, the rebuild keeps where the simulation has the body.
  rb->SetVelocity(Vector3(0, 0, 10));
  Step();
  go->AddComponent<SphereCollider>()->SetRadius(0.25f);
  Step();
  EXPECT_NEAR(rb->position().z, 30.4f, 1e-3f);
}

// Where its object's transform is in FixedUpdate (against the body) and in
// Update; it can also turn the object by hand in FixedUpdate, as a car does
// on ground that takes no steering force.
class PoseWatcher : public Behaviour {
 public:
  void FixedUpdate() override {
    const Rigidbody* rb = GetComponent<Rigidbody>();
    worstStepGap = std::max(worstStepGap, Vec3::Distance(transform()->position(), rb->position()));
    if (turnByHand) transform()->SetRotation(Quat::Euler(0, yaw += 1, 0));
  }
  void Update() override { drawn = transform()->position(); }
  bool turnByHand = false;
  float yaw = 0;
  float worstStepGap = 0;
  Vector3 drawn{0};
};

TEST_F(BodyTest, InterpolationPlacesTheTransformBetweenSteps) {
  GameObject* ball = Sphere(Vector3(0, 0, 0), 0.5f);
  Rigidbody* rb = Body(ball, 1, false);
  auto* watcher = ball->AddComponent<PoseWatcher>();
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb->SetVelocity(Vector3(1, 0, 0));
  for (int i = 0; i < 7; ++i) world.RunFrame(1.0 / 60);
  // 7 frames of 1/60 s: 5 steps (0.1 s simulated), 0.0167 s left over.
  EXPECT_NEAR(rb->position().x, 0.1f, 1e-5f);
  float alpha = float(world.time().fixedAccumulator / 0.02);
  EXPECT_NEAR(watcher->drawn.x, 0.08f + 0.02f * alpha, 1e-5f);
  rb->SetInterpolation(RigidbodyInterpolation::Extrapolate);
  world.RunFrame(1.0 / 60);
  EXPECT_NEAR(watcher->drawn.x, rb->position().x + float(world.time().fixedAccumulator), 1e-5f);
  // The drawn pose lasts until the frame is over.
  EXPECT_NEAR(ball->transform()->position().x, rb->position().x, 1e-6f);
  // Moving the transform by hand teleports the body.
  ball->transform()->SetPosition(Vector3(5, 0, 0));
  world.RunFrame(1.0 / 60);
  EXPECT_GT(rb->position().x, 4.9f);
}

// Frames of uneven length, some with two steps and some with none: FixedUpdate
// always finds the transform on the body, and a rotation set there by hand
// neither moves the body nor changes how far it travels.
TEST_F(BodyTest, FixedUpdateSeesTheSimulatedPoseWhateverWasDrawn) {
  const double frames[] = {1.0 / 60, 1.0 / 25, 1.0 / 90, 1.0 / 33, 1.0 / 144, 1.0 / 41};
  for (auto mode : {RigidbodyInterpolation::Interpolate, RigidbodyInterpolation::Extrapolate}) {
    for (bool turnByHand : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << (turnByHand ? ", turned by hand" : ""));
      GameObject* ball = Sphere(Vector3(0, 0, 0), 0.5f);
      Rigidbody* rb = Body(ball, 1, false);
      rb->SetInterpolation(mode);
      auto* watcher = ball->AddComponent<PoseWatcher>();
      watcher->turnByHand = turnByHand;
      const std::int64_t firstStep = world.time().fixedStepCount;
      for (int i = 0; i < 60; ++i) {
        rb->SetVelocity(Vector3(30, 0, 0));
        world.RunFrame(frames[i % std::size(frames)]);
      }
      EXPECT_LT(watcher->worstStepGap, 1e-4f);
      const float steps = float(world.time().fixedStepCount - firstStep);
      EXPECT_NEAR(rb->position().x, 30 * 0.02f * steps, 1e-3f);
      DestroyImmediate(ball);
    }
  }
}

TEST_F(BodyTest, CollidersOnChildrenAndAddedLaterJoinTheBody) {
  Ground();
  GameObject* root = GameObject::Create("car");
  root->transform()->SetPosition(Vector3(0, 3, 0));
  Rigidbody* rb = Body(root);
  GameObject* wheel = Sphere(Vector3(0, 2.5f, 0), 0.5f);
  wheel->transform()->SetParent(root->transform());
  GameObject* roof = Box(Vector3(0, 3.5f, 0), Vector3(1, 0.5f, 1));
  roof->transform()->SetParent(root->transform());
  Step();
  EXPECT_EQ(ColliderOf(wheel)->attachedRigidbody(), rb);
  EXPECT_EQ(ColliderOf(roof)->attachedRigidbody(), rb);
  Step(100);
  EXPECT_NEAR(ColliderOf(wheel)->bounds().min().y, 0, 0.05f);  // rests on its wheel
  DestroyImmediate(rb);
  EXPECT_EQ(ColliderOf(wheel)->attachedRigidbody(), nullptr);  // static again
  EXPECT_TRUE(ColliderOf(wheel)->isInSimulation());
}

// One scripted scene; two fresh worlds must end bit for bit the same.
std::vector<float> RunScene() {
  World w;
  RegisterPhysicsTypes();
  InstallPhysics(w);
  auto box = [](Vector3 p, Vector3 s, Quaternion q) {
    GameObject* go = GameObject::Create("b");
    go->transform()->SetPositionAndRotation(p, q);
    go->AddComponent<BoxCollider>()->SetSize(s);
    return go;
  };
  box(Vector3(0, -0.5f, 0), Vector3(60, 1, 60), Quat::identity);
  box(Vector3(5, 0, 0), Vector3(6, 1, 6), Quat::Euler(0, 0, 15));
  GameObject* platform = box(Vector3(-5, 0.5f, 0), Vector3(3, 1, 3), Quat::identity);
  platform->AddComponent<Rigidbody>()->SetIsKinematic(true);
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 24; ++i) {
    GameObject* c = box(Vector3(float(i % 4) * 0.7f - 1, 2.0f + float(i / 4) * 1.1f, float(i % 3) * 0.5f),
                        Vector3(0.6f), Quat::Euler(float(i * 13), float(i * 7), 0));
    bodies.push_back(c->AddComponent<Rigidbody>());
  }
  GameObject* car = GameObject::Create("car");
  car->transform()->SetPosition(Vector3(-10, 1, 0));
  car->AddComponent<SphereCollider>()->SetRadius(1);
  Rigidbody* carBody = car->AddComponent<Rigidbody>();
  carBody->SetConstraints(RigidbodyConstraints::FreezeRotation);
  bodies.push_back(carBody);
  for (int i = 0; i < 1000; ++i) {
    carBody->SetVelocity(Vector3(std::sin(float(i) * 0.01f) * 8, carBody->velocity().y - 0.5f, 2));
    platform->transform()->SetPosition(Vector3(-5 + std::sin(float(i) * 0.02f) * 3, 0.5f, 0));
    if (i == 300) bodies[3]->AddExplosionForce(300, Vector3(0, 0, 0), 10, 1);
    w.RunFrame(0.02);
  }
  std::vector<float> out;
  for (Rigidbody* rb : bodies) {
    Vector3 p = rb->position();
    Quaternion q = rb->rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

TEST(Repeatability, TwoRunsOfTheSameThousandStepSceneEndIdentical) {
  std::vector<float> a = RunScene();
  std::vector<float> b = RunScene();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace vexo::test
