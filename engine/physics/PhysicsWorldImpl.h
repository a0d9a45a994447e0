#pragma once
// Private to engine/physics: the state of one physics world, shared by the
// files that each do one part of its work (PhysicsWorld.cpp: set-up and
// component registration; PhysicsShapes.cpp; StaticColliders.cpp;
// PhysicsBodies.cpp; PhysicsStep.cpp; TriggerOverlaps.cpp;
// ContactReports.cpp; EventDelivery.cpp; PhysicsQueries.cpp; PhysicsCasts.cpp).
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace vexo::detail {

inline btTransform ObjectPose(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

// The transform's scale without signs (shapes are built from it).
Vector3 AbsScale(const Transform& t);
// World pose of a collider's shape, from its transform (the centre applied).
btTransform ColliderPoseFromTransform(const Collider& c);
// The collider a contact or overlap point belongs to.
Collider* ColliderOfWrapper(const btCollisionObjectWrapper* w);
// Sets the combined friction and bounce of a new contact point from both materials.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                  int, int);
// Sphere or box against a sphere or box: 1 overlapping, 0 apart, -1 when the
// pair is not one of those.
int AnalyticOverlap(const btCollisionShape* x, const btTransform& tx, const btCollisionShape* y, const btTransform& ty);

// btCollisionWorld::rayTest with closed-form hits on boxes and spheres (see PhysicsCasts.cpp).
void RayTestWithPrimitives(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                           btCollisionWorld::RayResultCallback& callback);
// btCollisionWorld::convexSweepTest of a sphere, likewise.
void SphereSweepWithPrimitives(btCollisionWorld& world, const btSphereShape& sphere, const btVector3& from,
                               const btVector3& to, btCollisionWorld::ConvexResultCallback& callback,
                               btScalar allowedPenetration);

// The collider of a cell's child index, or null.
Collider* CellChild(const StaticCell& cell, int index);
// The narrow phase of a cell and a body, made in Bullet's algorithm memory
// (Bullet frees it with the pair).
btCollisionAlgorithm* NewCellPairAlgorithm(btDispatcher& dispatcher);

struct PairKey {
  std::uint64_t lo = 0, hi = 0;
  bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  bool operator==(const PairKey& o) const { return lo == o.lo && hi == o.hi; }
};

// Layers are read where they are used, so changing an object's layer needs no notice.
inline int LayerOfProxy(const Proxy* p) {
  return p->kind == ProxyKind::Body ? p->body->gameObject()->layer() : p->collider->gameObject()->layer();
}

inline PairKey KeyOf(const Collider* a, const Collider* b) {
  std::uint64_t ia = a->GetInstanceID(), ib = b->GetInstanceID();
  return ia < ib ? PairKey{ia, ib} : PairKey{ib, ia};
}

}  // namespace vexo::detail

namespace vexo {

struct PhysicsWorld::Impl final : TransformListener {
  using PairKey = detail::PairKey;
  using Proxy = detail::Proxy;
  using StaticCell = detail::StaticCell;

  struct Dispatcher : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* config, Impl* o) : btCollisionDispatcher(config), owner(o) {}
    Impl* owner;
  };

  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
  };

  struct TriggerPair {
    PairKey key;
    Collider* a;  // lower instance id
    Collider* b;
  };

  struct ContactPair {
    PairKey key;
    Collider* a;
    Collider* b;
    Vector3 impulseOnA{0};
    Vector3 relativeVelocityA{0};  // a's body minus b's
    std::vector<ContactPoint> pointsForA;
  };

  struct ContactKey {
    PairKey key;
    Collider* a;
    Collider* b;
  };

  enum class EventType : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
  struct PendingEvent {
    EventType type;
    Ref<Collider> a, b;
    int contact = -1;  // index into nextContacts (enter/stay)
  };

  // One collider's shape where the simulation has it (a body's solids one by one).
  struct Part {
    Collider* collider;
    const btCollisionShape* shape;
    btTransform pose;
  };

  explicit Impl(PhysicsWorld& o);
  ~Impl();

  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);

  // ---- shapes (PhysicsShapes.cpp)
  void BuildShape(Collider& c);
  bool ShapesOverlap(const Part& x, const Part& y);

  // ---- static colliders and triggers with their own object (StaticColliders.cpp)
  // Puts a collider without a body or with its own trigger object in the
  // world: merged into its region's cell, or with an object of its own.
  void AddOwnObject(Collider& c);
  void CreateObject(Collider& c);
  void TransformChanged(Transform& t) override { moved.push_back(&t); }
  void ReleaseTransform(Collider& leaving);
  void RemoveOwnObject(Collider& c);
  void MoveStatic(Collider& c);
  void WakeBodiesNear(const btTransform& pose, const btCollisionShape& shape);

  // ---- static primitives merged per region (StaticCells.cpp)
  bool Batchable(const Collider& c) const;
  void AddToCell(Collider& c);
  void RemoveFromCell(Collider& c);
  // Gives a cell member its newly built shape in place when it stays batched in
  // the same cell; false (nothing changed) otherwise.
  bool ReplaceInCell(Collider& c);
  // The children of `cell` whose bounds touch `other`'s.
  void CellPartsNear(const StaticCell& cell, const btCollisionObject& other, std::vector<Part>& out);

  // ---- bodies (PhysicsBodies.cpp)
  static Rigidbody* NearestBody(const Collider& c);
  static bool InSimulation(const Rigidbody* rb) { return rb && rb->state_ && rb->state_->body; }
  void ComputeLocal(Collider& c, Rigidbody& rb);
  void Attach(Collider& c, Rigidbody& rb);
  void Detach(Collider& c);
  static float DampingFor(float drag, float dt);
  void ApplySettings(Rigidbody& rb);
  void BuildBody(Rigidbody& rb);
  void PlaceAttachedTriggers(Rigidbody& rb);

  // ---- before and after Bullet's step (PhysicsStep.cpp)
  void SyncBodyFromTransform(Rigidbody& rb);
  void PreStep(float dt);
  void PostStep();
  void WriteTransform(Rigidbody& rb, const btTransform& objectPose);
  void RestoreSimulatedPoses();
  bool restoreQueued = false;

  // ---- triggers (TriggerOverlaps.cpp)
  // The colliders of `o` with their shapes (of a cell: the children near `other`).
  void PartsOf(btCollisionObject* o, const btCollisionObject& other, std::vector<Part>& out);
  bool Moved(const btCollisionObject* o) const;
  bool WasOverlapping(const PairKey& k) const;
  void FindTriggerOverlaps();

  // ---- contacts (ContactReports.cpp)
  Collider* ColliderOfPoint(btCollisionObject* o, int index);
  static Vector3 VelocityAtStart(btCollisionObject* o);
  ContactPair& ContactFor(Collider* c0, Collider* c1, size_t from);
  void FindContacts();

  // ---- delivery (EventDelivery.cpp)
  static bool Silent(const Component& c);
  void CollectReceivers(GameObject* go);
  bool GatherSide(Collider& self);
  template <typename Fn>
  void SendToReceivers(Fn&& fn);
  void FillCollision(Collision& out, const ContactPair* cp, Collider& self, Collider& other, bool selfIsA);
  void Deliver();

  // ---- removal (PhysicsWorld.cpp)
  bool ErasePairsOf(const Collider& c);

  PhysicsWorld& owner;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<btSphereBoxCollisionAlgorithm::CreateFunc> sphereBox, boxSphere;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  Filter filter;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;

  std::vector<Collider*> statics;   // static colliders and static triggers
  std::vector<std::unique_ptr<StaticCell>> cells;  // in order of creation
  std::map<std::array<int, 3>, StaticCell*> cellAt;
  std::vector<Transform*> moved, movedNow;  // transforms of statics that moved since the last step
  std::vector<Rigidbody*> bodies;   // bodies in the simulation, in order of entry
  std::vector<std::pair<btCollisionObject*, btCollisionObject*>> candidates;
  std::vector<TriggerPair> overlaps, nextOverlaps;
  std::vector<ContactKey> contactKeys;
  std::vector<ContactPair> nextContacts;
  size_t nextContactCount = 0;
  std::vector<PendingEvent> events;
  std::vector<Ref<Component>> receivers;
  std::vector<Part> partsA, partsB;
  btCollisionObject scratchA, scratchB;
  Collision scratchCollision;
  bool shuttingDown = false;
};

}  // namespace vexo
