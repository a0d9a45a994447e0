// Trigger and collision reports delivered to the components of both objects.
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"

namespace vexo {

using namespace detail;

// Engine components that never handle physics messages.
bool PhysicsWorld::Impl::Silent(const Component& c) {
  // Compares exact type descriptors, so a component type with its own TypeInfo still receives
  // messages.
  const TypeInfo* t = c.typeInfo();
  return t == &TypeOf<Transform>() || t == &TypeOf<BoxCollider>() || t == &TypeOf<SphereCollider>() ||
         t == &TypeOf<MeshCollider>() || t == &TypeOf<Rigidbody>();
}

void PhysicsWorld::Impl::CollectReceivers(GameObject* go) {
  if (!go || !go->IsAlive()) return;
  for (auto& c : go->components()) {
    if (!Silent(*c)) receivers.emplace_back(c.get());
  }
}

// Gathers the components that hear about `self`: its object's, and its
// body's object's when that is another one.
bool PhysicsWorld::Impl::GatherSide(Collider& self) {
  // The receiver list is shared scratch, refilled for one side at a time. False means nobody
  // listens, which lets Deliver skip building the report.
  receivers.clear();
  GameObject* go = self.gameObject();
  Rigidbody* rb = self.attachedRigidbody();
  GameObject* bodyObject = rb ? rb->gameObject() : nullptr;
  CollectReceivers(go);
  if (bodyObject && bodyObject != go) CollectReceivers(bodyObject);
  return !receivers.empty();
}

template <typename Fn>
void PhysicsWorld::Impl::SendToReceivers(Fn&& fn) {
  for (auto& ref : receivers) {
    Component* c = ref.get();
    // An earlier handler may have destroyed this component, in which case its reference reads as
    // null.
    if (!c) continue;
    try {
      fn(*c);
    } catch (const std::exception& e) {
      // A std::exception from one handler is logged here, so the remaining receivers still get
      // their call.
      Log::Error("physics callback of " + (c->typeInfo() ? c->typeInfo()->name : std::string("?")) + " on '" +
                 c->gameObject()->name() + "' failed: " + e.what());
    }
  }
}

// Pair data is stored from a's point of view, so b gets velocity, impulse and normals negated: an
// impulseOnA of (0, 10, 0) becomes (0, -10, 0) for b. Points and separations are the same for
// both. The output object is reused, so old contacts are cleared first.
void PhysicsWorld::Impl::FillCollision(Collision& out, const ContactPair* cp, Collider& self, Collider& other, bool selfIsA) {
  out.collider = &other;
  out.rigidbody = other.attachedRigidbody();
  out.gameObject = other.gameObject();
  out.transform = other.transform();
  out.contacts.clear();
  out.relativeVelocity = Vector3(0);
  out.impulse = Vector3(0);
  // Exit events come without contact data and report zero velocity, zero impulse and no contacts.
  if (!cp) return;
  out.relativeVelocity = selfIsA ? cp->relativeVelocityA : -cp->relativeVelocityA;
  out.impulse = selfIsA ? cp->impulseOnA : -cp->impulseOnA;
  for (const ContactPoint& p : cp->pointsForA) {
    if (selfIsA) {
      out.contacts.push_back(p);
    } else {
      out.contacts.push_back({p.point, -p.normal, p.separation, &self, &other});
    }
  }
}

void PhysicsWorld::Impl::Deliver() {
  if (events.empty()) return;
  // Taking the batch out first means that events queued by a handler go into a fresh list instead
  // of growing the one being iterated.
  auto batch = std::move(events);
  events.clear();
  for (PendingEvent& e : batch) {
    const bool exit = e.type == EventType::TriggerExit || e.type == EventType::CollisionExit;
    // Handlers may remove or destroy either side: re-check before every call.
    auto valid = [&] {
      // An exit needs just two existing colliders, since leaving the simulation may be its cause.
      // Enter and stay also need both to be simulated still.
      return e.a && e.b && (exit || (e.a->isInSimulation() && e.b->isInSimulation()));
    };
    if (!valid()) continue;
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    const ContactPair* cp = nullptr;
    if (e.type == EventType::CollisionEnter || e.type == EventType::CollisionStay) cp = &nextContacts[size_t(e.contact)];
    for (int side = 0; side < 2; ++side) {
      // If handlers on the first side invalidated the pair, the second side gets no call.
      if (!valid()) break;
      Collider& self = side == 0 ? *a : *b;
      Collider& other = side == 0 ? *b : *a;
      if (!GatherSide(self)) continue;
      // This test relies on EventType listing the collision kinds after the trigger kinds.
      // Receivers on one side share the same scratchCollision.
      if (e.type >= EventType::CollisionEnter) FillCollision(scratchCollision, cp, self, other, side == 0);
      SendToReceivers([&](Component& c) {
        if (!valid()) return;
        switch (e.type) {
          case EventType::TriggerEnter: c.OnTriggerEnter(other); break;
          case EventType::TriggerStay: c.OnTriggerStay(other); break;
          case EventType::TriggerExit: c.OnTriggerExit(other); break;
          case EventType::CollisionEnter: c.OnCollisionEnter(scratchCollision); break;
          case EventType::CollisionStay: c.OnCollisionStay(scratchCollision); break;
          case EventType::CollisionExit: c.OnCollisionExit(scratchCollision); break;
        }
      });
    }
  }
}

}  // namespace vexo
