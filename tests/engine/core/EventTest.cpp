#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Event.h"

using namespace vexo;

namespace {
// Adds nothing to Object; it gives a handler an owner whose lifetime the test can end by hand.
class Owner : public Object {};
}  // namespace

TEST(Event, UnsubscribeDuringRaiseSkipsNothingElse) {
  Event<int> event;
  std::vector<std::string> calls;
  // Declared before the first handler, which captures it by reference, and filled in once the
  // second Subscribe returns its token.
  EventToken second = 0;
  event.Subscribe([&](int) {
    calls.push_back("a");
    event.Unsubscribe(second);  // removes a later handler: it must not run
  });
  second = event.Subscribe([&](int) { calls.push_back("b"); });
  EventToken self = 0;
  self = event.Subscribe([&](int) {
    calls.push_back("c");
    event.Unsubscribe(self);  // removes itself while running
  });
  event.Subscribe([&](int) { calls.push_back("d"); });
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "d"}));
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(event.size(), 2u);
}

TEST(Event, HandlersAddedDuringRaiseRunFromTheNextRaise) {
  Event<> event;
  int added = 0;
  // The first raise adds one inner handler and does not run it. The second runs that one and adds
  // another, so the count is 1, not 2.
  event.Subscribe([&] { event.Subscribe([&] { ++added; }); });
  event.Invoke();
  EXPECT_EQ(added, 0);
  event.Invoke();
  EXPECT_EQ(added, 1);
}

TEST(Event, DestroyedSubscriberIsNotCalled) {
  Event<> event;
  int calls = 0;
  auto owner = std::make_unique<Owner>();
  event.Subscribe(owner.get(), [&] { ++calls; });
  event.Invoke();
  owner.reset();
  event.Invoke();
  EXPECT_EQ(calls, 1);
  // The dead owner's handler is dropped from the list as well as skipped.
  EXPECT_EQ(event.size(), 0u);
}

TEST(Event, ScopedConnectionDisconnectsInEitherOrder) {
  Event<> event;
  int calls = 0;
  {
    ScopedConnection connection(event, event.Subscribe([&] { ++calls; }));
    event.Invoke();
  }
  event.Invoke();
  EXPECT_EQ(calls, 1);
  ScopedConnection moved;
  moved = ScopedConnection(event, event.Subscribe([&] { ++calls; }));
  moved.Disconnect();
  // Disconnecting twice must do nothing the second time.
  moved.Disconnect();
  event.Invoke();
  EXPECT_EQ(calls, 1);
}

TEST(Event, ScopedConnectionOutlivingItsEventIsHarmless) {
  ScopedConnection connection;
  int calls = 0;
  {
    auto event = std::make_unique<Event<int>>();
    connection = ScopedConnection(*event, event->Subscribe([&](int) { ++calls; }));
    EXPECT_TRUE(connection.connected());
    event->Invoke(1);
  }  // the event dies first: under AddressSanitizer a dangling unsubscribe would be caught here
  EXPECT_FALSE(connection.connected());
  connection.Disconnect();
  EXPECT_EQ(calls, 1);
}

TEST(Event, ScopedConnectionFollowsAMovedEvent) {
  int calls = 0;
  Event<> original;
  ScopedConnection connection(original, original.Subscribe([&] { ++calls; }));
  // The connection was made with the original event, so the move has to carry both the handler and
  // the link back to it.
  Event<> moved(std::move(original));
  moved.Invoke();
  connection.Disconnect();  // must reach the event at its new home
  moved.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(moved.empty());
}

// Connect names the event once; what it returns behaves as the scoped
// connections above: dropped during a raise (its own or a later handler's),
// with an owner, and after its event is gone.
TEST(Event, ConnectReturnsTheConnectionThatEndsTheSubscription) {
  auto event = std::make_unique<Event<int>>();
  std::vector<std::string> calls;
  ScopedConnection later, self;
  ScopedConnection first = event->Connect([&](int) {
    calls.push_back("a");
    later = ScopedConnection();  // dropping a later handler's connection: it must not run
  });
  later = event->Connect([&](int) { calls.push_back("b"); });
  self = event->Connect([&](int) {
    calls.push_back("c");
    self.Disconnect();  // ends itself while running
  });
  auto owner = std::make_unique<Owner>();
  ScopedConnection owned = event->Connect(owner.get(), [&](int) { calls.push_back("d"); });
  const EventToken plain = event->Subscribe([&](int) { calls.push_back("e"); });
  event->Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "d", "e"}));

  calls.clear();
  owner.reset();
  event->Unsubscribe(plain);
  event->Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(owned.connected());  // the event drops an owner's handler, not its connection

  { ScopedConnection scoped = event->Connect([&](int) { calls.push_back("f"); }); }
  event->Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a"}));
  event.reset();  // connections outliving their event are harmless
  EXPECT_FALSE(first.connected());
}
