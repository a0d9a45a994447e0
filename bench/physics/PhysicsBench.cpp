// bench_physics [--json FILE] [--steps N]: one stage-like physics world
// (N static boxes: 70 % floor tiles, 30 % walls; 30 kinematic boxes moved
// every step, 60 trigger volumes on the car's ring, a car sphere whose
// velocity is set every step, one sphere cast and four ray casts per step, at
// 50 Hz; optionally 40 debris boxes blown apart every 5 s) built twice in the
// same run: through the engine (components, World::RunFrame) and as an
// independent raw Bullet world set up as well as Bullet allows (static bounds
// not refreshed, the sphere-box algorithm, triggers kept out of the solver,
// and the statics batched into one compound shape per 128 m cell, the way
// the engine merges them, so the engine's batching is not counted as its
// own gain). The raw world is also built unbatched, one object per static,
// for reference. Both sides report the car's contact points per step, so a
// baseline that loses contacts cannot look fast.
// N is 2,000 (a stage) and 32,000 (a stage sixteen times the area, the car's
// surroundings the same). Reports the median time per step of each side
// (over both timed runs of a side pooled, never the better of two), the
// time to build each world, and,
// when valgrind is installed, instructions per step at N = 2,000 counted by
// callgrind (repeatable).
//
// Internal: --child engine|raw base|debris STEPS runs one side with callgrind
// collection switched on around the stepping loop only.
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"

using namespace vexo;

namespace {

// Both sides advance by this fixed step, so their timings compare per step: the car covers 20 *
// 0.02 = 0.4 units in one, and 250 steps between blasts make 5 s.
constexpr float kDt = 0.02f;
constexpr int kSmallStage = 2000, kLargeStage = 32000;
constexpr int kKinematic = 30, kTriggers = 60, kDebris = 40;
constexpr float kRing = 30, kCarSpeed = 20, kCarRadius = 1;
constexpr int kExplodeEvery = 250;

// --- the stage, shared by both sides so they simulate the same thing ------------

// N statics: 70 % floor tiles of 2 x 1 x 2 in a square around the origin, 30 %
// walls of 0.4 x 2 x 2 standing on them away from the car's ring and the
// platforms' circle, at spots picked by a fixed sequence.
struct Stage {
  // side is the smallest square that holds all tiles, so its last row may be partly filled. 2,000
  // statics give 1,400 tiles, 600 walls and side 38, with 32 tiles in row 36; walls take the
  // remainder, so the two counts always add up to statics.
  int tiles = 0, walls = 0, side = 0;
  explicit Stage(int statics) : tiles(statics * 7 / 10), walls(statics - statics * 7 / 10) {
    side = int(std::ceil(std::sqrt(double(tiles))));
  }
  // Tiles lie edge to edge, centred on the origin, with their top face at y = 0. With side 38,
  // tile 39 is column 1, row 1 and sits at x = z = 2 - 38 + 1 = -35.
  Vector3 Tile(int i) const { return Vector3(float(i % side) * 2 - float(side) + 1, -0.5f, float(i / side) * 2 - float(side) + 1); }
  // Rejection sampling with a fixed seed, so both sides get the same walls in the same order. It
  // loops until enough spots are accepted, so the square must keep room outside the two excluded
  // bands.
  std::vector<Vector3> Walls() const {
    std::vector<Vector3> out;
    std::uint32_t seed = 12345;
    auto next = [&] {
      // The 32-bit seed wraps on purpose. Its top 24 bits fit a float exactly, so the result lies
      // in [0, 1) and never rounds up to 1.
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1 << 24);
    };
    const float half = float(side) - 1;
    while (int(out.size()) < walls) {
      Vector3 p((next() * 2 - 1) * half, 1, (next() * 2 - 1) * half);
      float r = std::sqrt(p.x * p.x + p.z * p.z);
      // Keeps walls out of radii 25 to 35 (the car's ring) and 9 to 15 (the platforms). The 30 and
      // 12 repeat kRing and the radius in KinematicPos, so they have to change together. The
      // debris stack, about 28 from the origin, also falls in the clear outer band.
      if (std::fabs(r - 30) < 5 || std::fabs(r - 12) < 3) continue;
      out.push_back(p);
    }
    return out;
  }
};
const Vector3 kWallSize(0.4f, 2, 2);
// Thirty platforms at 12 degrees apart close a circle of radius 12. Only y depends on the step: it
// swings between 0.2 and 1.8 at 2 radians per second, about 157 steps a cycle, and k shifts the
// phase so that they don't move in unison.
Vector3 KinematicPos(int k, int step) {
  float a = float(k) * 12 * Mathf::Deg2Rad;
  return Vector3(std::cos(a) * 12, 1.0f + std::sin(float(step) * kDt * 2 + float(k)) * 0.8f, std::sin(a) * 12);
}
// Sixty volumes at 6 degrees apart close the ring. Their centres are about 3.1 apart and the boxes
// 3 wide, so a car of radius 1 can be in more than one at a time; a lap takes about 471 steps.
Vector3 TriggerPos(int j) {
  float a = float(j) * 6 * Mathf::Deg2Rad;
  return Vector3(std::cos(a) * kRing, 1.5f, std::sin(a) * kRing);
}
// A stack of eight layers of five, with the bottom layer resting on the floor. Piece 7 is column
// 2, layer 1, at (-18.8, 0.8, -19.7).
Vector3 DebrisPos(int d) { return Vector3(-20 + float(d % 5) * 0.6f, 0.25f + float(d / 5) * 0.55f, -20 + float(d % 3) * 0.3f); }
// On the floor under the middle of the stack, so pieces are thrown outwards on all sides.
const Vector3 kBlast(-18.8f, 0, -19.7f);

// Tangent velocity around the ring, with the car's own gravity on y.
Vector3 CarVelocity(const Vector3& pos, float vy) {
  // At (30, y, 0) the radial is (1, 0, 0) and the tangent (0, 0, 1), so the car drives towards +z
  // there.
  Vector3 radial = Vec3::Normalized(Vector3(pos.x, 0, pos.z));
  Vector3 tangent(-radial.z, 0, radial.x);
  // Steer back onto the ring.
  float off = std::sqrt(pos.x * pos.x + pos.z * pos.z) - kRing;
  // The correction grows with the error: one unit outside the ring adds 1 unit per second inwards,
  // on top of the 20 along the tangent.
  Vector3 v = tangent * kCarSpeed - radial * off;
  // Each step takes 80 * 0.02 = 1.6 off the vertical speed left by the last contact, down to a
  // limit of -50. Both car bodies have world gravity turned off, otherwise it would be counted
  // twice.
  v.y = std::max(-50.0f, vy - 80 * kDt);
  return v;
}

// Bullet multiplies the two frictions; this gives the engine's default 0.6 per contact.
const float kFriction = std::sqrt(0.6f);

// Scaled by the car's radius, the ray starts lie 1.41 from its centre. The vertical rays therefore
// pass outside the car's own sphere, and the raw side needs no self filter for them.
const Vector3 kRayOffsets[4] = {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}};

struct Stats {
  std::vector<double> stepMicros;
  double buildMs = 0;
  int queryHits = 0;
  int triggerEnters = 0;
  long contactPoints = 0;  // the car's contact points, summed over the timed steps
};

// --- through the engine ----------------------------------------------------------

class EnterCounter : public Behaviour {
 public:
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnCollisionEnter(const Collision& c) override { contacts += c.contactCount(); }
  void OnCollisionStay(const Collision& c) override { contacts += c.contactCount(); }
  int enters = 0;
  long contacts = 0;
};

struct EngineSide {
  World world;
  std::vector<Transform*> kinematics;
  std::vector<Rigidbody*> debris;
  Rigidbody* car = nullptr;
  EnterCounter* counter = nullptr;
  int step = 0;

  EngineSide(int statics, bool withDebris, bool /*batched: the engine always merges its statics*/) {
    RegisterPhysicsTypes();
    // The game's layers: debris, projectiles and triggers ignore each other.
    AssetDatabase::SetRoot(VEXO_ASSETS_DIR);
    LoadPhysicsSettings();
    const int ground = LayerMask::NameToLayer("Ground"), trigger = LayerMask::NameToLayer("Trigger");
    const int player = LayerMask::NameToLayer("Player"), debrisLayer = LayerMask::NameToLayer("Debris");
    InstallPhysics(world);
    const Stage stage(statics);
    for (int i = 0; i < stage.tiles; ++i) {
      GameObject* go = GameObject::Create("tile");
      go->SetLayer(ground);
      go->transform()->SetPosition(stage.Tile(i));
      go->AddComponent<BoxCollider>()->SetSize(Vector3(2, 1, 2));
    }
    for (const Vector3& p : stage.Walls()) {
      GameObject* go = GameObject::Create("wall");
      go->SetLayer(ground);
      go->transform()->SetPosition(p);
      go->AddComponent<BoxCollider>()->SetSize(kWallSize);
    }
    for (int k = 0; k < kKinematic; ++k) {
      GameObject* go = GameObject::Create("platform");
      go->SetLayer(ground);
      go->transform()->SetPosition(KinematicPos(k, 0));
      go->AddComponent<BoxCollider>()->SetSize(Vector3(2, 1, 2));
      go->AddComponent<Rigidbody>()->SetIsKinematic(true);
      kinematics.push_back(go->transform());
    }
    for (int j = 0; j < kTriggers; ++j) {
      GameObject* go = GameObject::Create("volume");
      go->SetLayer(trigger);
      go->SetTag("Obstacle");
      go->transform()->SetPosition(TriggerPos(j));
      auto* box = go->AddComponent<BoxCollider>();
      box->SetSize(Vector3(3, 3, 3));
      box->SetIsTrigger(true);
    }
    GameObject* carObject = GameObject::Create("car");
    carObject->SetTag("Player");
    carObject->SetLayer(player);
    carObject->transform()->SetPosition(Vector3(kRing, kCarRadius, 0));
    carObject->AddComponent<SphereCollider>()->SetRadius(kCarRadius);
    car = carObject->AddComponent<Rigidbody>();
    car->SetUseGravity(false);
    car->SetConstraints(RigidbodyConstraints::FreezeRotation);
    car->SetDrag(0);
    car->SetAngularDrag(0);
    car->SetInterpolation(RigidbodyInterpolation::Extrapolate);
    car->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    counter = carObject->AddComponent<EnterCounter>();
    if (withDebris) {
      for (int d = 0; d < kDebris; ++d) {
        GameObject* go = GameObject::Create("piece");
        go->SetLayer(debrisLayer);
        go->transform()->SetPosition(DebrisPos(d));
        go->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f));
        debris.push_back(go->AddComponent<Rigidbody>());
        debris.back()->SetAngularDrag(0);  // as the raw side: Bullet bodies have no damping
      }
    }
  }

  void Step(Stats& stats) {
    // step also counts Run's 50 settling steps, so the first blast falls in the warm-up. 1,000
    // timed steps run from 50 to 1049 and contain the blasts at 250, 500, 750 and 1000.
    if (!debris.empty() && step % kExplodeEvery == 0) {
      for (int d = 0; d < kDebris; ++d) {
        // Position, rotation and both velocities are reset before the blast, so every explosion
        // starts from the same stack wherever the pieces ended up.
        debris[size_t(d)]->SetPosition(DebrisPos(d));
        debris[size_t(d)]->SetRotation(Quat::identity);
        debris[size_t(d)]->SetVelocity(Vector3(0));
        debris[size_t(d)]->SetAngularVelocity(Vector3(0));
        debris[size_t(d)]->AddExplosionForce(12, kBlast, 6, 1, ForceMode::Impulse);
      }
    }
    // The platforms get the pose for the end of this step, hence step + 1; the constructor placed
    // them at step 0.
    for (int k = 0; k < kKinematic; ++k) kinematics[size_t(k)]->SetPosition(KinematicPos(k, step + 1));
    Vector3 c = car->position();
    car->SetVelocity(CarVelocity(c, car->velocity().y));
    RaycastHit hit;
    // The probe is slightly smaller than the car and drops by 0.15, so its bottom goes from 0.95
    // to 1.10 below the centre and finds ground up to 0.1 under the car. The queries come before
    // RunFrame, as they come before stepSimulation on the raw side.
    stats.queryHits += Physics::SphereCast(c, 0.95f * kCarRadius, Vec3::down, hit, 0.15f * kCarRadius,
                                           Physics::AllLayers, QueryTriggerInteraction::Ignore);
    for (const Vector3& o : kRayOffsets) {
      stats.queryHits += Physics::Raycast(c + o * kCarRadius, Vec3::down, hit, 2 * kCarRadius, Physics::AllLayers,
                                          QueryTriggerInteraction::Ignore);
    }
    world.RunFrame(kDt);
    ++step;
  }
};

// --- raw Bullet, configured by hand ----------------------------------------------------

struct KinematicState : btMotionState {
  btTransform pose;
  void getWorldTransform(btTransform& out) const override { out = pose; }
  void setWorldTransform(const btTransform&) override {}
};

struct RawSide {
  // Collision filter bits. Bullet makes a pair only when each object's mask contains the other's
  // group, so leaving a bit out on one side is enough to prevent it.
  enum Group { Dynamic = 1, Static = 2, Kinematic = 4, Sensor = 8 };

  // The near callback is a plain function pointer without user data, so the pair list lives on the
  // dispatcher, which Bullet passes to each call.
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> sensorPairs;
  };

  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape tileShape{btVector3(1, 0.5f, 1)};
  btBoxShape wallShape{btVector3(kWallSize.x, kWallSize.y, kWallSize.z) * 0.5f};
  btBoxShape platformShape{btVector3(1, 0.5f, 1)};
  btBoxShape volumeShape{btVector3(1.5f, 1.5f, 1.5f)};
  btBoxShape pieceShape{btVector3(0.25f, 0.25f, 0.25f)};
  btSphereShape carShape{kCarRadius};
  btSphereShape probeShape{0.95f * kCarRadius};
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  // Batched: the statics of each 128 m cell as children of one compound
  // (with its own bounding-volume tree), one collision object per cell.
  bool batched = false;
  std::map<std::tuple<int, int, int>, std::unique_ptr<btCompoundShape>> cells;
  std::vector<std::unique_ptr<KinematicState>> kinematicStates;
  std::vector<std::unique_ptr<btRigidBody>> kinematics, debris;
  std::unique_ptr<btRigidBody> car;
  std::vector<const btCollisionObject*> inside, nowInside;
  int step = 0;

  static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A pair with a sensor on either side is only recorded. It never reaches the narrow phase, so
    // it yields no contact for the solver; other pairs take Bullet's normal path.
    if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) {
      // This cast holds because the world is built on the Dispatcher member above.
      static_cast<Dispatcher&>(d).sensorPairs.push_back({a, b});
      return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
  }

  btCollisionObject* AddStatic(btCollisionShape* shape, const Vector3& p, bool sensor) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (sensor) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setFriction(kFriction);
    o->setCollisionFlags(flags);
    // Statics pair only with dynamic bodies. Sensors also accept platforms, though the two circles
    // are too far apart to meet.
    world.addCollisionObject(o.get(), sensor ? Sensor : Static, sensor ? (Dynamic | Kinematic) : Dynamic);
    // Plain collision objects start out active. Asleep, they are passed over when the world
    // refreshes bounds for active objects only, which is where a large stage saves its time.
    o->setActivationState(ISLAND_SLEEPING);
    statics.push_back(std::move(o));
    return statics.back().get();
  }

  static int CellOf(float v) { return int(std::floor(v / 128)); }

  void AddBatched(btCollisionShape* shape, const Vector3& p) {
    auto& cell = cells[{CellOf(p.x), CellOf(p.y), CellOf(p.z)}];
    if (!cell) cell = std::make_unique<btCompoundShape>(true);
    cell->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)), shape);
  }

  void AddCells() {
    for (auto& [key, shape] : cells) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape.get());
      o->setFriction(kFriction);
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      world.addCollisionObject(o.get(), Static, Dynamic);
      o->setActivationState(ISLAND_SLEEPING);
      statics.push_back(std::move(o));
    }
  }

  RawSide(int staticCount, bool withDebris, bool batchStatics) : batched(batchStatics) {
    boxSphere.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
    dispatcher.setNearCallback(&Near);
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));
    const Stage stage(staticCount);
    if (batched) {
      for (int i = 0; i < stage.tiles; ++i) AddBatched(&tileShape, stage.Tile(i));
      for (const Vector3& p : stage.Walls()) AddBatched(&wallShape, p);
      AddCells();
    } else {
      for (int i = 0; i < stage.tiles; ++i) AddStatic(&tileShape, stage.Tile(i), false);
      for (const Vector3& p : stage.Walls()) AddStatic(&wallShape, p, false);
    }
    for (int j = 0; j < kTriggers; ++j) AddStatic(&volumeShape, TriggerPos(j), true);
    for (int k = 0; k < kKinematic; ++k) {
      auto state = std::make_unique<KinematicState>();
      Vector3 p = KinematicPos(k, 0);
      state->pose = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
      btRigidBody::btRigidBodyConstructionInfo info(0, state.get(), &platformShape);
      auto body = std::make_unique<btRigidBody>(info);
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
      body->setFriction(kFriction);
      world.addRigidBody(body.get(), Kinematic, Dynamic | Sensor);
      kinematicStates.push_back(std::move(state));
      kinematics.push_back(std::move(body));
    }
    {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &carShape);
      carShape.calculateLocalInertia(1, info.m_localInertia);
      info.m_startWorldTransform.setOrigin(btVector3(kRing, kCarRadius, 0));
      car = std::make_unique<btRigidBody>(info);
      car->setFlags(car->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      car->setAngularFactor(btVector3(0, 0, 0));
      car->setCcdMotionThreshold(1.0f);
      car->setCcdSweptSphereRadius(0.8f);
      car->setFriction(kFriction);
      world.addRigidBody(car.get(), Dynamic, Dynamic | Static | Kinematic | Sensor);
      car->setGravity(btVector3(0, 0, 0));
    }
    if (withDebris) {
      for (int d = 0; d < kDebris; ++d) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &pieceShape);
        pieceShape.calculateLocalInertia(1, info.m_localInertia);
        Vector3 p = DebrisPos(d);
        info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
        auto body = std::make_unique<btRigidBody>(info);
        body->setFriction(kFriction);
        world.addRigidBody(body.get(), Dynamic, Dynamic | Static | Kinematic);  // debris ignores triggers
        debris.push_back(std::move(body));
      }
    }
  }

  ~RawSide() {
    // The body vectors are declared after the world and so are destroyed before it; taking the
    // objects out first keeps the world from touching freed ones. Going backwards keeps the index
    // valid as the array shrinks.
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) world.removeCollisionObject(world.getCollisionObjectArray()[i]);
  }

  void Step(Stats& stats) {
    if (!debris.empty() && step % kExplodeEvery == 0) {
      for (int d = 0; d < kDebris; ++d) {
        btRigidBody& b = *debris[size_t(d)];
        Vector3 p = DebrisPos(d);
        b.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        b.setInterpolationWorldTransform(b.getWorldTransform());
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        // Linear fall-off from the blast, lifted by 1, at the piece's nearest point.
        Vector3 nearest = glm::clamp(kBlast, p - Vector3(0.25f), p + Vector3(0.25f));
        float dist = Vec3::Distance(nearest, kBlast);
        if (dist <= 6) {
          Vector3 dir = Vec3::Normalized(nearest - (kBlast - Vec3::up));
          Vector3 impulse = dir * (12 * (1 - dist / 6));
          Vector3 rel = nearest - p;
          b.applyImpulse(btVector3(impulse.x, impulse.y, impulse.z), btVector3(rel.x, rel.y, rel.z));
        }
        b.activate(true);
      }
    }
    for (int k = 0; k < kKinematic; ++k) {
      Vector3 p = KinematicPos(k, step + 1);
      kinematicStates[size_t(k)]->pose.setOrigin(btVector3(p.x, p.y, p.z));
    }
    const btVector3& o = car->getWorldTransform().getOrigin();
    Vector3 c(o.x(), o.y(), o.z());
    Vector3 v = CarVelocity(c, car->getLinearVelocity().y());
    car->setLinearVelocity(btVector3(v.x, v.y, v.z));
    car->activate(true);
    {
      btTransform from(btQuaternion::getIdentity(), o);
      btTransform to(btQuaternion::getIdentity(), o - btVector3(0, 0.15f * kCarRadius, 0));
      struct NotSelf : btCollisionWorld::ClosestConvexResultCallback {
        using ClosestConvexResultCallback::ClosestConvexResultCallback;
        const btCollisionObject* self = nullptr;
        bool needsCollision(btBroadphaseProxy* p) const override {
          return p->m_clientObject != self && ClosestConvexResultCallback::needsCollision(p);
        }
      } cb(from.getOrigin(), to.getOrigin());
      cb.self = car.get();
      cb.m_collisionFilterGroup = Dynamic;
      cb.m_collisionFilterMask = Static | Kinematic | Dynamic;  // not sensors
      world.convexSweepTest(&probeShape, from, to, cb, 0);
      stats.queryHits += cb.hasHit();
    }
    for (const Vector3& off : kRayOffsets) {
      btVector3 from = o + btVector3(off.x, off.y, off.z) * kCarRadius;
      btVector3 to = from - btVector3(0, 2 * kCarRadius, 0);
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      cb.m_collisionFilterGroup = Dynamic;
      cb.m_collisionFilterMask = Static | Kinematic | Dynamic;
      world.rayTest(from, to, cb);
      stats.queryHits += cb.hasHit();
    }
    dispatcher.sensorPairs.clear();
    world.stepSimulation(kDt, 0, kDt);
    // Sensor pairs from the broad phase, tested on the real shapes.
    nowInside.clear();
    for (auto [a, b] : dispatcher.sensorPairs) {
      const btCollisionObject* sensor = (a->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) ? a : b;
      const btCollisionObject* other = sensor == a ? b : a;
      if (other != car.get()) continue;
      btVector3 local = sensor->getWorldTransform().invXform(other->getWorldTransform().getOrigin());
      btVector3 h = static_cast<const btBoxShape*>(sensor->getCollisionShape())->getHalfExtentsWithMargin();
      btVector3 q(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                  std::clamp(local.z(), -h.z(), h.z()));
      if ((local - q).length2() <= kCarRadius * kCarRadius) nowInside.push_back(sensor);
    }
    std::sort(nowInside.begin(), nowInside.end());
    for (const btCollisionObject* s : nowInside) {
      if (!std::binary_search(inside.begin(), inside.end(), s)) ++stats.triggerEnters;
    }
    inside.swap(nowInside);
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
      const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
      if (manifold->getBody0() == car.get() || manifold->getBody1() == car.get()) stats.contactPoints += manifold->getNumContacts();
    }
    ++step;
  }
};

// --- running -------------------------------------------------------------------------

template <typename Side>
Stats Run(int statics, bool debris, int steps, bool collect, bool batched = true) {
  const auto b0 = std::chrono::steady_clock::now();
  Side side(statics, debris, batched);
  Stats settle;
  side.Step(settle);  // the first step builds the broad phase and the cells' trees: part of the build
  const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - b0).count();
  for (int i = 1; i < 50; ++i) side.Step(settle);  // settle
  Stats stats;
  stats.buildMs = buildMs;
  if constexpr (std::is_same_v<Side, EngineSide>) {
    side.counter->enters = 0;
    side.counter->contacts = 0;
  }
  stats.stepMicros.reserve(size_t(steps));
  if (collect) CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < steps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    side.Step(stats);
    auto t1 = std::chrono::steady_clock::now();
    stats.stepMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  if (collect) CALLGRIND_TOGGLE_COLLECT;
  if constexpr (std::is_same_v<Side, EngineSide>) {
    stats.triggerEnters = side.counter->enters;
    stats.contactPoints = side.counter->contacts;
  }
  return stats;
}

// Takes a copy, so the caller's order survives. An even count gives the upper of the two middle
// values: index 500 of 1,000.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median step of two runs of one side taken together.
double PooledMedian(const Stats& a, const Stats& b) {
  std::vector<double> all = a.stepMicros;
  all.insert(all.end(), b.stepMicros.begin(), b.stepMicros.end());
  return Median(std::move(all));
}

// Instructions per step of one side, counted by callgrind in a child process; -1 without valgrind.
double CountInstructions(const std::string& self, const std::string& side, const std::string& variant, int steps) {
  if (std::system("valgrind --version > /dev/null 2>&1") != 0) return -1;
  auto out = std::filesystem::temp_directory_path() / ("bench_physics_" + side + "_" + variant + ".callgrind");
  std::string cmd = "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out.string() + " " + self +
                    " --child " + side + " " + variant + " " + std::to_string(steps) + " > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return -1;
  std::ifstream in(out);
  std::string line;
  double total = -1;
  while (std::getline(in, line)) {
    // Either line can carry the total and the last one found wins. Only the first number after the
    // colon is read, which is the instruction count: 600,000 over 300 steps gives 2,000.
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) {
      std::istringstream s(line.substr(line.find(':') + 1));
      s >> total;
    }
  }
  std::filesystem::remove(out);
  return total < 0 ? -1 : total / steps;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  int steps = 1000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--json" && i + 1 < argc) jsonPath = argv[++i];
    else if (a == "--steps" && i + 1 < argc) steps = std::max(10, std::atoi(argv[++i]));
    else if (a == "--child" && i + 3 < argc) {
      std::string side = argv[i + 1], variant = argv[i + 2];
      int n = std::atoi(argv[i + 3]);
      bool debris = variant == "debris";
      if (side == "engine") Run<EngineSide>(kSmallStage, debris, n, true);
      else Run<RawSide>(kSmallStage, debris, n, true);
      return 0;
    }
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();

  struct Row {
    const char* name;
    int statics;
    bool debris, count;
    double engineUs = 0, rawUs = 0, rawUnbatchedUs = 0, engineBuildMs = 0, rawBuildMs = 0;
    double engineIr = -1, rawIr = -1;
    double engineContacts = 0, rawContacts = 0;  // per timed step
  } rows[] = {{"2k", kSmallStage, false, true}, {"debris", kSmallStage, true, true}, {"32k", kLargeStage, false, false}};
  for (Row& r : rows) {
    // Each side twice, in the order engine, raw, raw, engine, so neither
    // always runs on a cold cache; a side's figure is the median of both runs' steps.
    Stats e = Run<EngineSide>(r.statics, r.debris, steps, false);
    Stats w = Run<RawSide>(r.statics, r.debris, steps, false);
    Stats w2 = Run<RawSide>(r.statics, r.debris, steps, false);
    Stats e2 = Run<EngineSide>(r.statics, r.debris, steps, false);
    Stats u = Run<RawSide>(r.statics, r.debris, steps, false, /*batched=*/false);
    r.engineUs = PooledMedian(e, e2);
    r.rawUs = PooledMedian(w, w2);
    r.rawUnbatchedUs = Median(u.stepMicros);
    r.engineBuildMs = (e.buildMs + e2.buildMs) / 2;
    r.rawBuildMs = (w.buildMs + w2.buildMs) / 2;
    r.engineContacts = double(e.contactPoints + e2.contactPoints) / (2.0 * steps);
    r.rawContacts = double(w.contactPoints + w2.contactPoints) / (2.0 * steps);
    std::fprintf(stderr,
                 "%s (%d statics): engine %.1f us/step, build %.1f ms (query hits %d, trigger entries %d, car contacts/step %.2f); "
                 "raw batched %.1f us/step, build %.1f ms (%d, %d, %.2f); raw unbatched %.1f us/step (%d, %d)\n",
                 r.name, r.statics, r.engineUs, r.engineBuildMs, e.queryHits, e.triggerEnters, r.engineContacts, r.rawUs,
                 r.rawBuildMs, w.queryHits, w.triggerEnters, r.rawContacts, r.rawUnbatchedUs, u.queryHits, u.triggerEnters);
    if (!r.count) continue;
    const int irSteps = std::min(steps, 300);
    r.engineIr = CountInstructions(self, "engine", r.name, irSteps);
    r.rawIr = CountInstructions(self, "raw", r.name, irSteps);
    if (r.engineIr > 0) std::fprintf(stderr, "%s: engine %.0f instructions/step, raw %.0f\n", r.name, r.engineIr, r.rawIr);
  }
  const Row &small = rows[0], &large = rows[2];

  std::ostringstream j;
  j.setf(std::ios::fixed);
  j.precision(3);
  j << "{\n";
  // The headlines: engine step time over batched raw Bullet's, on a stage and
  // on sixteen times its area, and the time to build the large world.
  j << "  \"physics_ratio_vs_bullet_2k\": " << small.engineUs / small.rawUs << ",\n";
  j << "  \"physics_ratio_vs_bullet_32k\": " << large.engineUs / large.rawUs << ",\n";
  j << "  \"physics_world_build_ratio_32k\": " << large.engineBuildMs / large.rawBuildMs << ",\n";
  // What 16 times the stage costs when the car's surroundings stay the same.
  j << "  \"physics_growth_2k_to_32k\": " << large.engineUs / small.engineUs << ",\n";
  j << "  \"physics_growth_2k_to_32k_bullet\": " << large.rawUs / small.rawUs << ",\n";
  for (const Row& r : rows) {
    std::string p = std::string("physics_") + r.name;
    j << "  \"" << p << "_step_us\": " << r.engineUs << ",\n";
    j << "  \"" << p << "_step_us_bullet\": " << r.rawUs << ",\n";
    j << "  \"" << p << "_step_us_bullet_unbatched\": " << r.rawUnbatchedUs << ",\n";
    j << "  \"" << p << "_build_ms\": " << r.engineBuildMs << ",\n";
    j << "  \"" << p << "_build_ms_bullet\": " << r.rawBuildMs << ",\n";
    j << "  \"" << p << "_car_contacts_per_step\": " << r.engineContacts << ",\n";
    j << "  \"" << p << "_car_contacts_per_step_bullet\": " << r.rawContacts << ",\n";
    if (r.engineIr > 0 && r.rawIr > 0) {
      j << "  \"" << p << "_instructions_per_step\": " << r.engineIr << ",\n";
      j << "  \"" << p << "_instructions_per_step_bullet\": " << r.rawIr << ",\n";
      j << "  \"" << p << "_ratio_vs_bullet_instructions\": " << r.engineIr / r.rawIr << ",\n";
    }
  }
  j << "  \"physics_steps_timed\": " << steps << "\n}\n";
  std::printf("%s", j.str().c_str());
  if (!jsonPath.empty()) std::ofstream(jsonPath) << j.str();
  return 0;
}
