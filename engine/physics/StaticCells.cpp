// Static primitives merged per region. Bullet walks every collision object
// each step (bounds, islands), so a level of thousands of separate static
// boxes costs per step in proportion to its size. Static boxes and spheres
// therefore join the compound shape of their 128 m cell instead, and a step
// pays for the cells, not for the boxes in them.
//
// Each child keeps its collider: contacts, casts and overlaps map the child
// index back to it, materials are combined per child (ContactAdded), and
// layers are tested per child in every step, so changing a layer or the
// collision matrix needs no rebuild. A body meets a cell through
// CellPairAlgorithm, which pairs it with the children near it the way the
// broad phase pairs separate objects (Bullet's own compound algorithm drops
// a child's contacts as soon as the bounds part, so a ball skimming a tiled
// floor would keep losing them). A collider
// leaves its cell when it is removed, resized, becomes a trigger or part of
// a body, or moves; one that moves after its first step is a mover and keeps
// an object of its own from then on.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorldImpl.h"

namespace vexo {

using namespace detail;

namespace {

constexpr float kCellSize = 128;

int CellCoordinate(float v) {
  float c = std::floor(v / kCellSize);
  return int(std::clamp(c, -1.0e6f, 1.0e6f));
}

}  // namespace

namespace detail {

Collider* CellChild(const StaticCell& cell, int index) {
  return index >= 0 && size_t(index) < cell.children.size() ? cell.children[size_t(index)] : nullptr;
}

namespace {

// The narrow phase between a cell and one body: one Bullet algorithm per
// child near the body (in child order, so runs repeat), kept while the child
// stays within the contact distance of the body's broad-phase bounds.
class CellPairAlgorithm final : public btCollisionAlgorithm {
 public:
  explicit CellPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci) : btCollisionAlgorithm(ci) {}
  ~CellPairAlgorithm() override { Clear(); }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo& info,
                        btManifoldResult*) override {
    const bool cellIs0 = ProxyOf(w0->getCollisionObject())->kind == ProxyKind::Cell;
    const btCollisionObjectWrapper* cellWrap = cellIs0 ? w0 : w1;
    const btCollisionObjectWrapper* otherWrap = cellIs0 ? w1 : w0;
    const btCollisionObject* cellObject = cellWrap->getCollisionObject();
    const StaticCell& cell = *ProxyOf(cellObject)->cell;
    if (cell.shape.getUpdateRevision() != revision_) {
      Clear();  // child indices moved
      revision_ = cell.shape.getUpdateRevision();
    }
    near_.clear();
    const btDbvt* tree = cell.shape.getDynamicAabbTree();
    const btBroadphaseProxy* handle = otherWrap->getCollisionObject()->getBroadphaseHandle();
    if (tree && tree->m_root && handle) {
      struct Collect : btDbvt::ICollide {
        std::vector<int>* found;
        void Process(const btDbvtNode* leaf) override { found->push_back(leaf->dataAsInt); }
      } collect;
      collect.found = &near_;
      const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
      tree->collideTV(tree->m_root, btDbvtVolume::FromMM(handle->m_aabbMin - slack, handle->m_aabbMax + slack), collect);
      std::sort(near_.begin(), near_.end());
    }
    const int otherLayer = LayerOfProxy(ProxyOf(otherWrap->getCollisionObject()));
    next_.clear();
    size_t k = 0;
    for (int index : near_) {
      while (k < children_.size() && children_[k].index < index) Destroy(children_[k++].algorithm);
      btCollisionAlgorithm* algorithm = nullptr;
      if (k < children_.size() && children_[k].index == index) algorithm = children_[k++].algorithm;
      const Collider* child = CellChild(cell, index);
      if (!child || !Layers::Collide(child->gameObject()->layer(), otherLayer)) {
        if (algorithm) Destroy(algorithm);  // its contacts go with it, before the solver sees them
        continue;
      }
      // The wrapper keeps a reference to the pose: it must outlive the calls below.
      const btTransform childPose = cellObject->getWorldTransform() * cell.shape.getChildTransform(index);
      btCollisionObjectWrapper childWrap(cellWrap, cell.shape.getChildShape(index), cellObject, childPose, -1, index);
      if (!algorithm) algorithm = m_dispatcher->findAlgorithm(&childWrap, otherWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
      if (!algorithm) continue;
      btManifoldResult result(&childWrap, otherWrap);
      result.setShapeIdentifiersA(-1, index);  // contact points name the child
      algorithm->processCollision(&childWrap, otherWrap, info, &result);
      next_.push_back({index, algorithm});
    }
    while (k < children_.size()) Destroy(children_[k++].algorithm);
    children_.swap(next_);
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& out) override {
    for (const Child& c : children_) c.algorithm->getAllContactManifolds(out);
  }

 private:
  struct Child {
    int index;
    btCollisionAlgorithm* algorithm;
  };

  void Destroy(btCollisionAlgorithm* algorithm) {
    algorithm->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(algorithm);
  }
  void Clear() {
    for (const Child& c : children_) Destroy(c.algorithm);
    children_.clear();
  }

  std::vector<Child> children_, next_;
  std::vector<int> near_;
  int revision_ = -1;
};

}  // namespace

btCollisionAlgorithm* NewCellPairAlgorithm(btDispatcher& dispatcher) {
  btCollisionAlgorithmConstructionInfo ci(&dispatcher, 0);
  return new (dispatcher.allocateCollisionAlgorithm(int(sizeof(CellPairAlgorithm)))) CellPairAlgorithm(ci);
}

}  // namespace detail

bool PhysicsWorld::Impl::Batchable(const Collider& c) const {
  const ColliderState& s = *c.state_;
  if (s.attached || c.isTrigger() || s.keepOwnObject || !s.shape) return false;
  const int type = s.shape->getShapeType();
  return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
}

void PhysicsWorld::Impl::AddToCell(Collider& c) {
  ColliderState& s = *c.state_;
  const btTransform pose = ColliderPoseFromTransform(c);
  const btVector3& p = pose.getOrigin();
  StaticCell*& slot = cellAt[{CellCoordinate(p.x()), CellCoordinate(p.y()), CellCoordinate(p.z())}];
  if (!slot) {
    cells.push_back(std::make_unique<StaticCell>());
    slot = cells.back().get();
    slot->object.setCollisionShape(&slot->shape);
    slot->proxy.kind = ProxyKind::Cell;
    slot->proxy.cell = slot;
    slot->object.setUserPointer(&slot->proxy);
    slot->object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
  StaticCell& cell = *slot;
  s.cell = &cell;
  s.cellChild = int(cell.children.size());
  s.cellStep = owner.stepCount_;
  cell.children.push_back(&c);
  cell.shape.addChildShape(pose, s.shape.get());
  cell.proxy.movedStep = owner.stepCount_;
  if (!cell.inWorld) {
    dynamics->addCollisionObject(&cell.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    cell.object.setActivationState(ISLAND_SLEEPING);
    cell.inWorld = true;
  } else {
    dynamics->updateSingleAabb(&cell.object);
  }
}

bool PhysicsWorld::Impl::ReplaceInCell(Collider& c) {
  ColliderState& s = *c.state_;
  if (!s.cell || !Batchable(c)) return false;
  const btTransform pose = ColliderPoseFromTransform(c);
  const btVector3& p = pose.getOrigin();
  auto at = cellAt.find({CellCoordinate(p.x()), CellCoordinate(p.y()), CellCoordinate(p.z())});
  if (at == cellAt.end() || at->second != s.cell) return false;
  StaticCell& cell = *s.cell;
  btCompoundShapeChild& child = cell.shape.getChildList()[s.cellChild];
  child.m_childShape = s.shape.get();
  child.m_childShapeType = s.shape->getShapeType();
  child.m_childMargin = s.shape->getMargin();
  // Moves the child's leaf in the cell's tree to the new shape's bounds.
  cell.shape.updateChildTransform(s.cellChild, pose, false);
  btVector3 lo, hi;
  s.shape->getAabb(pose, lo, hi);
  cell.shape.ChildShapeReplaced(lo, hi);
  s.cellStep = owner.stepCount_;
  cell.proxy.movedStep = owner.stepCount_;
  dynamics->updateSingleAabb(&cell.object);
  return true;
}

void PhysicsWorld::Impl::RemoveFromCell(Collider& c) {
  ColliderState& s = *c.state_;
  StaticCell& cell = *s.cell;
  const size_t i = size_t(s.cellChild);
  // Bullet moves the last child into the freed index; the collider list follows.
  cell.shape.removeChildShapeByIndex(int(i));
  cell.children[i] = cell.children.back();
  cell.children[i]->state_->cellChild = int(i);
  cell.children.pop_back();
  s.cell = nullptr;
  s.cellChild = -1;
  cell.proxy.movedStep = owner.stepCount_;
  if (cell.children.empty()) {
    dynamics->removeCollisionObject(&cell.object);
    cell.inWorld = false;
    cell.shape.recalculateLocalAabb();
  }
  // The cell's bounds keep their size until it empties: a removal never
  // walks the other children.
}

void PhysicsWorld::Impl::CellPartsNear(const StaticCell& cell, const btCollisionObject& other, std::vector<Part>& out) {
  struct Collect : btDbvt::ICollide {
    std::vector<int> found;
    void Process(const btDbvtNode* leaf) override { found.push_back(leaf->dataAsInt); }
  } collect;
  const btDbvt* tree = cell.shape.getDynamicAabbTree();
  const btBroadphaseProxy* handle = other.getBroadphaseHandle();
  if (!tree || !tree->m_root || !handle) return;
  tree->collideTV(tree->m_root, btDbvtVolume::FromMM(handle->m_aabbMin, handle->m_aabbMax), collect);
  std::sort(collect.found.begin(), collect.found.end());
  for (int i : collect.found) {
    Collider* child = CellChild(cell, i);
    if (child) out.push_back({child, cell.shape.getChildShape(i), cell.shape.getChildTransform(i)});
  }
}

}  // namespace vexo
