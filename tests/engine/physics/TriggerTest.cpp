// Trigger and contact reports: who hears what, how often, and in which order;
// the removed-trigger bookkeeping; handlers that tear things down.
#include "tests/engine/physics/PhysicsFixture.h"

namespace vexo::test {
namespace {

class TriggerTest : public PhysicsTest {
 protected:
  // A "Player" sphere driven through the scene by setting its velocity every step.
  GameObject* Car(const Vector3& pos) {
    GameObject* car = Sphere(pos, 0.5f, "Player");
    car->AddComponent<PhysicsRecorder>();
    carBody = Body(car, 1, false);
    return car;
  }
  GameObject* Volume(const Vector3& pos, const std::string& tag) {
    GameObject* v = Box(pos, Vector3(2, 2, 2), Quat::identity, tag);
    ColliderOf(v)->SetIsTrigger(true);
    v->AddComponent<PhysicsRecorder>();
    return v;
  }
  void Drive(const Vector3& v, int steps) {
    for (int i = 0; i < steps; ++i) {
      carBody->SetVelocity(v);
      Step();
    }
  }
  static PhysicsRecorder& Log(GameObject* go) { return *go->GetComponent<PhysicsRecorder>(); }

  Rigidbody* carBody = nullptr;
};

TEST_F(TriggerTest, EnterAndExitAreReportedOnceToBothSidesWithTags) {
  GameObject* car = Car(Vector3(-5, 0, 0));
  GameObject* obstacle = Volume(Vector3(0, 0, 0), "Obstacle");
  Drive(Vector3(10, 0, 0), 60);  // through the volume and out again
  EXPECT_EQ(Log(car).log, (std::vector<std::string>{"TriggerEnter:Obstacle", "TriggerExit:Obstacle"}));
  EXPECT_EQ(Log(obstacle).log, (std::vector<std::string>{"TriggerEnter:Player", "TriggerExit:Player"}));
}

TEST_F(TriggerTest, ExactShapesDecideNotBoundingBoxes) {
  // The car passes the volume's corner inside its bounding box but outside the sphere.
  GameObject* car = Car(Vector3(-5, 1.75f, 1.75f));
  GameObject* ball = Sphere(Vector3(0, 0, 0), 2, "Obstacle");
  ColliderOf(ball)->SetIsTrigger(true);
  Drive(Vector3(10, 0, 0), 20);
  EXPECT_TRUE(Log(car).log.empty());
  carBody->SetPosition(Vector3(-5, 0, 1.2f));
  Drive(Vector3(10, 0, 0), 20);
  EXPECT_EQ(Log(car).Count("TriggerEnter:Obstacle"), 1);

  // Boxes: a kinematic crate in the corner of a 45°-turned volume's bounding
  // box but clear of the box itself; then inside it; then away.
  GameObject* diamond = Box(Vector3(20, 0, 0), Vector3(2, 2, 2), Quat::Euler(0, 45, 0), "Diamond");
  ColliderOf(diamond)->SetIsTrigger(true);
  GameObject* crate = Box(Vector3(21.1f, 0, 1.1f), Vector3(0.4f, 0.4f, 0.4f));
  crate->AddComponent<PhysicsRecorder>();
  Body(crate)->SetIsKinematic(true);
  Step(3);
  EXPECT_TRUE(Log(crate).log.empty());
  crate->transform()->SetPosition(Vector3(20.5f, 0, 0.5f));
  Step(3);
  crate->transform()->SetPosition(Vector3(25, 0, 0));
  Step(3);
  EXPECT_EQ(Log(crate).log, (std::vector<std::string>{"TriggerEnter:Diamond", "TriggerExit:Diamond"}));
}

TEST_F(TriggerTest, LayerMatrixSilencesTriggers) {
  Layers::SetName(8, "Player");
  Layers::SetName(11, "Trigger");
  Layers::SetCollide(8, 11, false);
  GameObject* car = Car(Vector3(-5, 0, 0));
  car->SetLayer(8);
  GameObject* v = Volume(Vector3(0, 0, 0), "Obstacle");
  v->SetLayer(11);
  Drive(Vector3(10, 0, 0), 60);
  EXPECT_TRUE(Log(car).log.empty());
  EXPECT_TRUE(Log(v).log.empty());
}

TEST_F(TriggerTest, StaticTriggerMovedOntoAResponsiveBodyReportsEnter) {
  GameObject* car = Car(Vector3(0, 0, 0));
  GameObject* v = Volume(Vector3(0, 10, 0), "Obstacle");
  Step();
  v->transform()->SetPosition(Vector3(0, 0.5f, 0));
  Step();
  EXPECT_EQ(Log(car).Count("TriggerEnter:Obstacle"), 1);
  EXPECT_TRUE(Physics::IsOverlapping(*ColliderOf(car), *ColliderOf(v)));
}

// The removed-trigger mend: an obstacle volume that goes away while the car is
// inside sends nobody OnTriggerExit, but the engine's overlap view and the
// removal event show it at once.
TEST_F(TriggerTest, RemovedTriggerShowsInOverlapsAndEventButSendsNoExit) {
  enum class How { Deactivate, DisableCollider, Destroy };
  for (How how : {How::Deactivate, How::DisableCollider, How::Destroy}) {
    SCOPED_TRACE(int(how));
    GameObject* car = Car(Vector3(0, 0, 0));
    GameObject* obstacle = Volume(Vector3(0, 0, 0), "Obstacle");
    Step();
    Collider* carCollider = ColliderOf(car);
    Collider* obstacleCollider = ColliderOf(obstacle);
    ASSERT_TRUE(Physics::IsOverlapping(*carCollider, *obstacleCollider));
    ASSERT_EQ(carCollider->GetOverlaps(), std::vector<Collider*>{obstacleCollider});
    std::vector<Collider*> removed;
    auto token = physics->onColliderRemoved.Subscribe([&](Collider& c) { removed.push_back(&c); });

    switch (how) {
      case How::Deactivate: obstacle->SetActive(false); break;
      case How::DisableCollider: obstacleCollider->SetEnabled(false); break;
      case How::Destroy: Destroy(obstacle); break;
    }
    if (how != How::Destroy) {
      EXPECT_FALSE(Physics::IsOverlapping(*carCollider, *obstacleCollider));
      EXPECT_EQ(removed, std::vector<Collider*>{obstacleCollider});
    }
    Step(3);
    EXPECT_TRUE(carCollider->GetOverlaps().empty());
    EXPECT_EQ(removed, std::vector<Collider*>{obstacleCollider});
    EXPECT_EQ(Log(car).Count("TriggerExit:Obstacle"), 0);
    if (how != How::Destroy) {
      EXPECT_EQ(Log(obstacle).Count("TriggerExit:Player"), 0);
      // Coming back with the car still inside is a fresh entry.
      obstacle->SetActive(true);
      obstacleCollider->SetEnabled(true);
      Step();
      EXPECT_EQ(Log(car).Count("TriggerEnter:Obstacle"), 2);
      EXPECT_TRUE(Physics::IsOverlapping(*carCollider, *obstacleCollider));
      DestroyImmediate(obstacle);
    }
    physics->onColliderRemoved.Unsubscribe(token);
    DestroyImmediate(car);
  }
}

// Deactivates its own object on the first entry (a pick-up).
class PickUp : public Behaviour {
 public:
  void OnTriggerEnter(Collider&) override {
    ++entries;
    gameObject()->SetActive(false);
  }
  int entries = 0;
};

// Destroys at once whatever touches it.
class Crusher : public Behaviour {
 public:
  void OnTriggerEnter(Collider& other) override { DestroyImmediate(other.gameObject()); }
};

TEST_F(TriggerTest, HandlersMayDeactivateOrDestroyDuringDelivery) {
  GameObject* a = Car(Vector3(0, 0, 0));
  GameObject* b = Sphere(Vector3(0.2f, 0, 0), 0.5f, "Player");
  Body(b, 1, false);
  b->AddComponent<PhysicsRecorder>();
  GameObject* pickup = Box(Vector3(0, 0, 0), Vector3(2, 2, 2), Quat::identity, "Pickup");
  ColliderOf(pickup)->SetIsTrigger(true);
  auto* p = pickup->AddComponent<PickUp>();
  Step();
  EXPECT_EQ(p->entries, 1);  // the second entry went stale with the pick-up
  EXPECT_EQ(Log(a).Count("TriggerEnter:Pickup") + Log(b).Count("TriggerEnter:Pickup"), 1);

  GameObject* crusher = Box(Vector3(0, 0, 0), Vector3(2, 2, 2), Quat::identity, "Crusher");
  ColliderOf(crusher)->SetIsTrigger(true);
  crusher->AddComponent<Crusher>();
  Ref<GameObject> ra(a), rb(b);
  Step(2);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
}

class ContactTest : public PhysicsTest {};

TEST_F(ContactTest, LandingReportsEnterWithNormalVelocityAndImpulseThenExit) {
  GameObject* ground = Box(Vector3(0, -0.5f, 0), Vector3(20, 1, 20), Quat::identity, "Ground");
  auto* groundLog = ground->AddComponent<PhysicsRecorder>();
  GameObject* crate = Box(Vector3(0, 2, 0), Vector3(1, 1, 1), Quat::identity, "Crate");
  auto* log = crate->AddComponent<PhysicsRecorder>();
  Rigidbody* rb = Body(crate, 2);
  Step(100);
  ASSERT_EQ(log->Count("CollisionEnter:Ground"), 1);
  EXPECT_EQ(groundLog->Count("CollisionEnter:Crate"), 1);
  const Collision& c = log->lastEnter;
  EXPECT_EQ(c.collider, ColliderOf(ground));
  EXPECT_EQ(c.rigidbody, nullptr);
  ASSERT_GE(c.contactCount(), 1);
  for (const ContactPoint& p : c.contacts) {
    ExpectNear(p.normal, Vec3::up, 1e-3f, "normal towards the crate");
    EXPECT_NEAR(p.point.y, 0, 0.05f);
    EXPECT_EQ(p.thisCollider, ColliderOf(crate));
  }
  EXPECT_LT(c.relativeVelocity.y, -4.0f);  // it was falling at ~6 m/s
  EXPECT_GT(c.impulse.y, 0.0f);
  ExpectNear(groundLog->lastEnter.GetContact(0).normal, Vec3::down, 1e-3f, "ground's normal");
  EXPECT_GT(log->stays, 10);
  rb->SetPosition(Vector3(0, 5, 0));
  Step();
  EXPECT_EQ(log->Count("CollisionExit:Ground"), 1);
  EXPECT_EQ(groundLog->Count("CollisionExit:Crate"), 1);
}

TEST_F(ContactTest, CallbacksComeInCreationOrderOfTheColliders) {
  // Several crates land in the same step; the order must not depend on Bullet's pair storage.
  Box(Vector3(0, -0.5f, 0), Vector3(40, 1, 40), Quat::identity, "Ground");
  std::vector<std::string> order;
  struct Tell : Behaviour {
    std::vector<std::string>* out = nullptr;
    void OnCollisionEnter(const Collision&) override { out->push_back(gameObject()->name()); }
  };
  for (int i = 0; i < 5; ++i) {
    GameObject* c = Box(Vector3(float(4 - i) * 3, 1, 0), Vector3(1, 1, 1));
    c->SetName("crate" + std::to_string(i));
    c->AddComponent<Tell>()->out = &order;
    Body(c);
  }
  Step(60);
  EXPECT_EQ(order, (std::vector<std::string>{"crate0", "crate1", "crate2", "crate3", "crate4"}));
}

}  // namespace
}  // namespace vexo::test
