#pragma once
// Multicast callback. Subscribe returns a token; Unsubscribe(token) is safe at
// any time, including from inside a handler while the event is being raised
// (the removed handler is not called afterwards, the others are not skipped).
// Handlers added during a raise are called from the next raise on.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace vexo {

using EventToken = std::uint64_t;

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventToken Subscribe(Handler handler) { return Add(std::move(handler), {}, false); }

  // The handler is skipped (and dropped) once `owner` is destroyed.
  EventToken Subscribe(const Object* owner, Handler handler) {
    return Add(std::move(handler), owner ? owner->lifeToken() : nullptr, owner != nullptr);
  }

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
};

// Unsubscribes when it goes out of scope; safe in either destruction order
// as long as the event outlives the connection (static events always do).
class ScopedConnection {
 public:
  ScopedConnection() = default;
  template <typename... Args>
  ScopedConnection(Event<Args...>& event, EventToken token)
      : disconnect_([&event, token] { event.Unsubscribe(token); }) {}
  ScopedConnection(ScopedConnection&& other) noexcept : disconnect_(std::move(other.disconnect_)) {
    other.disconnect_ = nullptr;
  }
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      disconnect_ = std::move(other.disconnect_);
      other.disconnect_ = nullptr;
    }
    return *this;
  }
  ~ScopedConnection() { Disconnect(); }
  void Disconnect() {
    if (disconnect_) disconnect_();
    disconnect_ = nullptr;
  }

 private:
  std::function<void()> disconnect_;
};

}  // namespace vexo
