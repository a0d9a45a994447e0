// Contacts of the step gathered per collider pair, and the enter, stay and
// exit reports from the change since the last step.
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace vexo {

using namespace detail;

// Turns the child index stored in a manifold point back into a collider. A body with one solid
// uses that solid's shape directly, so its index is ignored. With several solids, index 2 means
// solids[2], because BuildBody adds the compound's children in list order. An index out of range
// falls back to the first solid, and a body without solids gives null.
Collider* PhysicsWorld::Impl::ColliderOfPoint(btCollisionObject* o, int index) {
  Proxy* p = ProxyOf(o);
  if (p->kind == ProxyKind::Cell) return CellChild(*p->cell, index);
  if (p->kind != ProxyKind::Body) return p->collider;
  BodyState& b = *p->body->state_;
  if (b.solids.size() == 1) return b.solids[0];
  if (index >= 0 && size_t(index) < b.solids.size()) return b.solids[size_t(index)];
  return b.solids.empty() ? nullptr : b.solids[0];
}

// By the time contacts are read the solver has already changed a dynamic body's velocity, so the
// value saved at the start of the step is used. Objects that are not bodies count as at rest.
Vector3 PhysicsWorld::Impl::VelocityAtStart(btCollisionObject* o) {
  Proxy* p = ProxyOf(o);
  if (p->kind != ProxyKind::Body) return Vector3(0);
  BodyState& b = *p->body->state_;
  if (p->body->isKinematic_) return FromBt(b.body->getLinearVelocity());
  return FromBt(b.stepStartVelocity);
}

// `from`: where this manifold's pairs start (a pair of single shapes has one manifold).
PhysicsWorld::Impl::ContactPair& PhysicsWorld::Impl::ContactFor(Collider* c0, Collider* c1, size_t from) {
  PairKey key = KeyOf(c0, c1);
  for (size_t k = from; k < nextContactCount; ++k) {
    if (nextContacts[k].key == key) return nextContacts[k];
  }
  // Entries beyond nextContactCount are left over from earlier steps and are reused with their
  // point buffers, so the fields must be reset here. relativeVelocityA is written by FindContacts
  // right after this call.
  if (nextContactCount == nextContacts.size()) nextContacts.emplace_back();
  ContactPair& cp = nextContacts[nextContactCount++];
  cp.key = key;
  // The lower instance ID becomes side a, so the order in which Bullet lists the two objects does
  // not matter.
  cp.a = c0->GetInstanceID() < c1->GetInstanceID() ? c0 : c1;
  cp.b = cp.a == c0 ? c1 : c0;
  cp.impulseOnA = Vector3(0);
  cp.pointsForA.clear();
  return cp;
}

void PhysicsWorld::Impl::FindContacts() {
  nextContactCount = 0;
  const int n = dispatcher->getNumManifolds();
  for (int m = 0; m < n; ++m) {
    btPersistentManifold* man = dispatcher->getManifoldByIndexInternal(m);
    const int points = man->getNumContacts();
    if (points == 0) continue;
    auto* o0 = const_cast<btCollisionObject*>(man->getBody0());
    auto* o1 = const_cast<btCollisionObject*>(man->getBody1());
    const Proxy* p0 = ProxyOf(o0);
    const Proxy* p1 = ProxyOf(o1);
    if (!p0 || !p1 || (!p0->dynamic && !p1->dynamic)) continue;
    Vector3 v0 = VelocityAtStart(o0), v1 = VelocityAtStart(o1);
    const bool compound = o0->getCollisionShape()->isCompound() || o1->getCollisionShape()->isCompound();
    // Several manifolds can share a collider pair when a compound is involved, so the whole list
    // is searched. Otherwise, with 5 pairs recorded, the search starts at 5: the first point
    // appends entry 5 and later points find it there.
    const size_t from = compound ? 0 : nextContactCount;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = man->getContactPoint(k);
      Collider* c0 = ColliderOfPoint(o0, pt.m_index0);
      Collider* c1 = ColliderOfPoint(o1, pt.m_index1);
      if (!c0 || !c1) continue;
      ContactPair& cp = ContactFor(c0, c1, from);
      const bool aIs0 = cp.a == c0;
      // normalWorldOnB points from body 1 towards body 0.
      Vector3 n01 = FromBt(pt.m_normalWorldOnB);
      Vector3 normalA = aIs0 ? n01 : -n01;
      cp.relativeVelocityA = aIs0 ? v0 - v1 : v1 - v0;
      // Adds the normal impulse; friction impulses are not part of the sum.
      cp.impulseOnA += normalA * pt.getAppliedImpulse();
      Vector3 mid = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
      cp.pointsForA.push_back({mid, normalA, pt.getDistance(), cp.a, cp.b});
    }
  }
  // The merge below needs both lists in key order. Sorting stops at nextContactCount to leave the
  // stale entries out.
  std::sort(nextContacts.begin(), nextContacts.begin() + long(nextContactCount),
            [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
  // Walks the old and new keys together. With old keys 1, 3 and new keys 1, 2, the result is stay
  // for 1, enter for 2 and exit for 3.
  size_t i = 0, j = 0;
  while (i < contactKeys.size() || j < nextContactCount) {
    if (j == nextContactCount || (i < contactKeys.size() && contactKeys[i].key < nextContacts[j].key)) {
      events.push_back({EventType::CollisionExit, contactKeys[i].a, contactKeys[i].b, -1});
      ++i;
    } else if (i == contactKeys.size() || nextContacts[j].key < contactKeys[i].key) {
      // The index j refers to the sorted nextContacts, which Deliver reads, so the list must not
      // be reordered before then.
      events.push_back({EventType::CollisionEnter, nextContacts[j].a, nextContacts[j].b, int(j)});
      ++j;
    } else {
      events.push_back({EventType::CollisionStay, nextContacts[j].a, nextContacts[j].b, int(j)});
      ++i;
      ++j;
    }
  }
  contactKeys.clear();
  for (size_t k = 0; k < nextContactCount; ++k) contactKeys.push_back({nextContacts[k].key, nextContacts[k].a, nextContacts[k].b});
}

}  // namespace vexo
