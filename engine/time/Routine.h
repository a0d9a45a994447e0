#pragma once
// Routines: C++20 coroutines that a behaviour starts and the world resumes at
// fixed points of the frame.
//
//   Routine Blink() {
//     co_await WaitForSeconds(0.5f);   // scaled game time, frozen at timeScale 0
//     co_await WaitForFixedUpdate();   // after the next physics step
//     co_await NextFrame();            // next frame's routine pass
//     co_await OtherRoutine();         // runs a nested routine to its end
//   }
//   StartRoutine(Blink());
//
// A routine runs at once until its first wait. Awaiting is only legal inside
// a routine started through a RoutineScheduler (Behaviour::StartRoutine).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace vexo {

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return bool(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a routine from another routine runs it as a child.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
  void await_resume();

 private:
  Handle handle_;
};

enum class WaitKind { None, Seconds, SecondsRealtime, FixedUpdate, NextFrame, Until };

struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
WaitUntil WaitWhile(std::function<bool()> predicate);

using RoutineId = std::uint64_t;

// Owns running routines and resumes them at the world's resume points.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();

  // Runs the routine until its first wait; returns 0 if it finished already.
  RoutineId Start(Routine routine, const Object* owner);
  void Stop(RoutineId id);
  void StopAll(const Object* owner);
  void Clear();
  bool IsRunning(RoutineId id) const;
  size_t count() const;

  // Resume points, called by the world.
  void ResumeAfterFixedStep();
  void ResumeAfterUpdate();

  // Delayed calls (Invoke / InvokeRepeating), on scaled time.
  void Invoke(const Object* owner, std::function<void()> fn, float delay, float repeatRate = -1);
  void CancelInvoke(const Object* owner);
  bool IsInvoking(const Object* owner) const;
  void FireInvokes();

  struct State;  // opaque; defined in Routine.cpp

 private:
  struct Invocation;
  void Resume(State& state);
  void Compact();
  std::vector<std::unique_ptr<State>> states_;
  std::vector<Invocation> invocations_;
  RoutineId nextId_ = 1;
  int passDepth_ = 0;
};

}  // namespace vexo
