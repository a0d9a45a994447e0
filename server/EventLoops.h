#pragma once
// What lives on vexo-backend's event loops besides the connections: each loop
// is one thread with its own Asio io_context, and an attached part gets
// Attach on every loop's thread before it serves and Detach on the same
// thread after it stopped (so per-loop state needs no locks).
namespace boost::asio {
class io_context;
}

namespace vexo::backend {

class LoopAttached {
 public:
  virtual ~LoopAttached() = default;
  virtual void Attach(boost::asio::io_context& loop) = 0;
  virtual void Detach() = 0;
};

}  // namespace vexo::backend
