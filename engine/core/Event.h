#pragma once
// Multicast callback. Subscribe returns a token; Unsubscribe(token) is safe at
// any time, including from inside a handler while the event is being raised
// (the removed handler is not called afterwards, the others are not skipped).
// Handlers added during a raise are called from the next raise on. Connect
// returns a ScopedConnection instead, which unsubscribes when it is dropped:
//
//   clickConn_ = button->onClick.Connect(this, [this] { Run(); });
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace vexo {

using EventToken = std::uint64_t;
class ScopedConnection;

// The part of an event that its connections may outlive: connections hold it
// weakly, so an event destroyed first simply expires them.
struct EventLink {
  std::function<void(EventToken)> unsubscribe;
};

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : link_(MakeLink()) {}
  // A copy has its own connections; the original's keep pointing at the original.
  Event(const Event& other)
      : slots_(other.slots_), nextToken_(other.nextToken_), link_(MakeLink()) {}
  Event& operator=(const Event& other) {
    if (this != &other) {
      slots_ = other.slots_;
      nextToken_ = other.nextToken_;
    }
    return *this;
  }
  // Moving hands the connections over to the new home.
  Event(Event&& other) noexcept
      : slots_(std::move(other.slots_)), nextToken_(other.nextToken_), link_(std::move(other.link_)) {
    Rebind();
    other.link_ = other.MakeLink();
  }
  Event& operator=(Event&& other) noexcept {
    if (this != &other) {
      slots_ = std::move(other.slots_);
      nextToken_ = other.nextToken_;
      link_ = std::move(other.link_);
      Rebind();
      other.link_ = other.MakeLink();
    }
    return *this;
  }
  ~Event() = default;

  // What a ScopedConnection keeps: it expires with the event.
  std::weak_ptr<EventLink> link() const { return link_; }

  EventToken Subscribe(Handler handler) { return Add(std::move(handler), {}, false); }

  // The handler is skipped (and dropped) once `owner` is destroyed.
  EventToken Subscribe(const Object* owner, Handler handler) {
    return Add(std::move(handler), owner ? owner->lifeToken() : nullptr, owner != nullptr);
  }

  // Subscribe, with the connection handed back as its own undo.
  [[nodiscard]] ScopedConnection Connect(Handler handler);
  [[nodiscard]] ScopedConnection Connect(const Object* owner, Handler handler);

  void Unsubscribe(EventToken token) {
    for (auto& slot : slots_) {
      if (slot.token == token) slot.dead = true;
    }
    if (raising_ == 0) Compact();
  }

  void Clear() {
    for (auto& slot : slots_) slot.dead = true;
    if (raising_ == 0) Compact();
  }

  void Invoke(Args... args) {
    ++raising_;
    const size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
      // Index access: handlers may append to slots_ and reallocate it.
      if (slots_[i].dead) continue;
      if (slots_[i].owned && !OwnerAlive(slots_[i])) {
        slots_[i].dead = true;
        continue;
      }
      Handler handler = slots_[i].handler;  // keep alive if the slot is unsubscribed inside
      handler(args...);
    }
    if (--raising_ == 0) Compact();
  }
  void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

  size_t size() const {
    size_t n = 0;
    for (auto& slot : slots_) n += slot.dead ? 0 : 1;
    return n;
  }
  bool empty() const { return size() == 0; }

 private:
  struct Slot {
    EventToken token;
    Handler handler;
    std::weak_ptr<LifeToken> owner;
    bool owned = false;
    bool dead = false;
  };

  EventToken Add(Handler handler, std::shared_ptr<LifeToken> owner, bool owned) {
    EventToken token = ++nextToken_;
    slots_.push_back(Slot{token, std::move(handler), owner, owned, false});
    return token;
  }

  std::shared_ptr<EventLink> MakeLink() {
    return std::make_shared<EventLink>(EventLink{[this](EventToken token) { Unsubscribe(token); }});
  }
  void Rebind() {
    if (link_) link_->unsubscribe = [this](EventToken token) { Unsubscribe(token); };
  }

  static bool OwnerAlive(const Slot& slot) {
    auto life = slot.owner.lock();
    return life && life->target;
  }

  void Compact() {
    std::erase_if(slots_, [](const Slot& s) { return s.dead; });
  }

  std::vector<Slot> slots_;
  EventToken nextToken_ = 0;
  int raising_ = 0;
  std::shared_ptr<EventLink> link_;
};

// Unsubscribes when it goes out of scope. Safe in either destruction order:
// it holds the event only weakly, so a connection that outlives its event
// does nothing when it is dropped.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  template <typename... Args>
  ScopedConnection(Event<Args...>& event, EventToken token) : link_(event.link()), token_(token) {}
  ScopedConnection(ScopedConnection&& other) noexcept
      : link_(std::move(other.link_)), token_(other.token_) {
    other.link_.reset();
  }
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      link_ = std::move(other.link_);
      token_ = other.token_;
      other.link_.reset();
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { Disconnect(); }

  void Disconnect() {
    if (auto link = link_.lock()) link->unsubscribe(token_);
    link_.reset();
  }
  // False once disconnected or once the event is gone.
  bool connected() const { return !link_.expired(); }

 private:
  std::weak_ptr<EventLink> link_;
  EventToken token_ = 0;
};

template <typename... Args>
ScopedConnection Event<Args...>::Connect(Handler handler) {
  return ScopedConnection(*this, Subscribe(std::move(handler)));
}

template <typename... Args>
ScopedConnection Event<Args...>::Connect(const Object* owner, Handler handler) {
  return ScopedConnection(*this, Subscribe(owner, std::move(handler)));
}

}  // namespace vexo
