// Trigger pairs: the broad-phase candidates tested on their real shapes, and
// the enter, stay and exit reports from the change since the last step.
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace vexo {

using namespace detail;

// Expands one Bullet object into collider, shape and world pose, the form ShapesOverlap tests. A
// cell yields just the children whose bounds meet those of the other object, so the result depends
// on both arguments.
void PhysicsWorld::Impl::PartsOf(btCollisionObject* o, const btCollisionObject& other, std::vector<Part>& out) {
  out.clear();
  Proxy* p = ProxyOf(o);
  if (p->kind == ProxyKind::Cell) {
    CellPartsNear(*p->cell, other, out);
    return;
  }
  if (p->kind != ProxyKind::Body) {
    out.push_back({p->collider, o->getCollisionShape(), o->getWorldTransform()});
    return;
  }
  BodyState& b = *p->body->state_;
  const btTransform& bt = b.body->getWorldTransform();
  if (b.solids.size() == 1) {
    out.push_back({b.solids[0], b.solids[0]->state_->shape.get(), bt});
  } else {
    for (Collider* c : b.solids) out.push_back({c, c->state_->shape.get(), bt * c->state_->local});
  }
}

// Statics and triggers count as moved in the step that stamped movedStep, which creating,
// re-placing or changing a cell does. A trigger attached to a body gets no stamp when the body
// carries it, so the body's activation decides instead.
bool PhysicsWorld::Impl::Moved(const btCollisionObject* o) const {
  const Proxy* p = ProxyOf(o);
  if (p->kind == ProxyKind::Body) return o->isActive();
  if (p->movedStep == owner.stepCount_) return true;
  return p->body && p->body->state_->body->isActive();
}

// The binary search needs overlaps sorted by key, which FindTriggerOverlaps ensures before its
// final swap.
bool PhysicsWorld::Impl::WasOverlapping(const PairKey& k) const {
  auto it = std::lower_bound(overlaps.begin(), overlaps.end(), k, [](const TriggerPair& p, const PairKey& key) { return p.key < key; });
  return it != overlaps.end() && it->key == k;
}

void PhysicsWorld::Impl::FindTriggerOverlaps() {
  nextOverlaps.clear();
  for (auto& [o0, o1] : candidates) {
    const bool changed = Moved(o0) || Moved(o1);
    PartsOf(o0, *o1, partsA);
    PartsOf(o1, *o0, partsB);
    for (const Part& x : partsA) {
      for (const Part& y : partsB) {
        if (!x.collider->isTrigger() && !y.collider->isTrigger()) continue;
        if (!Layers::Collide(x.collider->gameObject()->layer(), y.collider->gameObject()->layer())) continue;
        PairKey key = KeyOf(x.collider, y.collider);
        // When neither object moved, last step's answer stands and the shape test is skipped.
        bool overlap = changed ? ShapesOverlap(x, y) : WasOverlapping(key);
        if (!overlap) continue;
        Collider* a = x.collider->GetInstanceID() < y.collider->GetInstanceID() ? x.collider : y.collider;
        Collider* b = a == x.collider ? y.collider : x.collider;
        nextOverlaps.push_back({key, a, b});
      }
    }
  }
  // Candidates are used up here. A pair that is not collected again for the next step is missing
  // from the new set and gets an exit report.
  candidates.clear();
  std::sort(nextOverlaps.begin(), nextOverlaps.end(), [](const TriggerPair& p, const TriggerPair& q) { return p.key < q.key; });
  // One entry per key must remain: with a key once in the old set and twice in the new one, the
  // merge would report a stay and then a false enter.
  nextOverlaps.erase(std::unique(nextOverlaps.begin(), nextOverlaps.end(),
                                 [](const TriggerPair& p, const TriggerPair& q) { return p.key == q.key; }),
                     nextOverlaps.end());
  // Merge the two sorted sets into enter, stay and exit reports.
  size_t i = 0, j = 0;
  while (i < overlaps.size() || j < nextOverlaps.size()) {
    // The smaller key goes first. Old keys 1, 3 and new keys 3, 5 give exit for 1, stay for 3 and
    // enter for 5.
    if (j == nextOverlaps.size() || (i < overlaps.size() && overlaps[i].key < nextOverlaps[j].key)) {
      events.push_back({EventType::TriggerExit, overlaps[i].a, overlaps[i].b, -1});
      ++i;
    } else if (i == overlaps.size() || nextOverlaps[j].key < overlaps[i].key) {
      events.push_back({EventType::TriggerEnter, nextOverlaps[j].a, nextOverlaps[j].b, -1});
      ++j;
    } else {
      events.push_back({EventType::TriggerStay, nextOverlaps[j].a, nextOverlaps[j].b, -1});
      ++i;
      ++j;
    }
  }
  overlaps.swap(nextOverlaps);
}

}  // namespace vexo
