#pragma once
// A global event of the player's progress (a credit, a use). Raising it first
// hands the arguments to its route, which applies them to the progress model,
// and then to its listeners. The route is fixed where the event is defined
// and is no listener: size() and empty() count listeners only, so the change
// lands in the save whether or not anything listens.
#include <functional>
#include <utility>

#include "engine/core/Event.h"

namespace vexo {

template <typename... Args>
class ProgressEvent : public Event<Args...> {
 public:
  using Route = std::function<void(Args...)>;

  explicit ProgressEvent(Route route) : route_(std::move(route)) {}

  void Invoke(Args... args) {
    if (route_) route_(args...);
    Event<Args...>::Invoke(args...);
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  Route route_;
};

}  // namespace vexo
