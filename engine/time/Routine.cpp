/*
 * Runs coroutines in slices between waits and keeps a list of delayed calls beside them. Start
 * resumes a new coroutine at once; when it reaches a wait, that awaitable records its condition on
 * the State that Resume has published in currentState, and control falls back to the scheduler.
 * Later passes test the recorded condition and resume the innermost coroutine. Stopping only marks
 * states, and Compact frees them once no pass is walking the list, so indexes stay valid while
 * user code runs.
 */
#include "engine/time/Routine.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace vexo {

struct RoutineScheduler::State {
  RoutineId id = 0;
  Routine root;
  // The innermost suspended coroutine, which is a nested child's handle while the root awaits that
  // child. Resuming it directly avoids walking down from the root.
  std::coroutine_handle<> leaf;
  const Object* owner = nullptr;
  std::weak_ptr<LifeToken> ownerLife;
  // Tells "started without an owner" from "owner is gone", since ownerLife fails to lock in both
  // cases.
  bool owned = false;
  WaitKind wait = WaitKind::None;
  double until = 0;
  std::int64_t setFrame = 0;
  std::int64_t setStep = 0;
  std::function<bool()> predicate;
  bool running = false;
  // A stop request. A state that is still running turns finished only when Resume gets control
  // back, because its frame cannot be destroyed while it executes.
  bool cancelled = false;
  bool finished = false;
};

struct RoutineScheduler::Invocation {
  const Object* owner;
  std::weak_ptr<LifeToken> ownerLife;
  bool owned;
  std::function<void()> fn;
  double due;
  float repeatRate;
  bool cancelled = false;
};

namespace {
// The routine being resumed; awaitables record their wait on it.
thread_local RoutineScheduler::State* currentState = nullptr;
}  // namespace

// --- Routine ---------------------------------------------------------------

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  // A child hands control straight to the parent that awaited it. A root has no continuation, so
  // the no-op handle returns control to Resume, with the frame kept at its final suspend point for
  // done() and the error check.
  if (auto next = h.promise().continuation) return next;
  return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
  // Returning the child's own handle starts it from its initial suspend, and the stored parent is
  // resumed by FinalAwaiter when the child ends.
  handle_.promise().continuation = parent;
  return handle_;
}

void Routine::await_resume() {
  // An exception in a child surfaces in the parent at its co_await, so it can be caught there or
  // travel on up to the root, where Resume logs it.
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

// --- awaitables ------------------------------------------------------------

namespace {
RoutineScheduler::State& Current() {
  if (!currentState) throw std::logic_error("a routine awaited outside of a RoutineScheduler");
  return *currentState;
}
}  // namespace

// State is private to the scheduler; these helpers are its friends in all but name.
struct RoutineWaitSetter {
  static void Set(std::coroutine_handle<> h, WaitKind kind, double until, std::function<bool()> predicate) {
    auto& s = Current();
    const TimeState& t = Time::State();
    s.leaf = h;
    s.wait = kind;
    s.until = until;
    s.predicate = std::move(predicate);
    // The frame and step of the wait are kept so that a pass in the same frame, or before another
    // physics step, does not resume the routine too early.
    s.setFrame = t.frameCount;
    s.setStep = t.fixedStepCount;
  }
};

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) {
  // Stores an absolute deadline: a wait of 0.5 begun at time 2.0 ends at 2.5.
  RoutineWaitSetter::Set(h, WaitKind::Seconds, double(Time::time()) + seconds, nullptr);
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) {
  RoutineWaitSetter::Set(h, WaitKind::SecondsRealtime, Time::State().realtime + seconds, nullptr);
}
void WaitForFixedUpdate::await_suspend(std::coroutine_handle<> h) {
  RoutineWaitSetter::Set(h, WaitKind::FixedUpdate, 0, nullptr);
}
void NextFrame::await_suspend(std::coroutine_handle<> h) {
  RoutineWaitSetter::Set(h, WaitKind::NextFrame, 0, nullptr);
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) {
  RoutineWaitSetter::Set(h, WaitKind::Until, 0, predicate);
}
WaitUntil WaitWhile(std::function<bool()> predicate) {
  return WaitUntil([p = std::move(predicate)] { return !p(); });
}

// --- scheduler -------------------------------------------------------------

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineId RoutineScheduler::Start(Routine routine, const Object* owner) {
  // Zero means nothing is left to track. Real ids count up from 1, so they do not clash with it.
  if (!routine.valid() || routine.done()) return 0;
  auto state = std::make_unique<State>();
  state->id = nextId_++;
  state->root = std::move(routine);
  state->leaf = state->root.handle();
  state->owner = owner;
  if (owner) {
    state->ownerLife = owner->lifeToken();
    state->owned = true;
  }
  State& s = *state;
  states_.push_back(std::move(state));
  Resume(s);
  // `s` may have been moved within states_ by nested starts; find it again by id.
  RoutineId id = s.id;
  // Both values are read before Compact, which may free the state behind `s`.
  bool finished = s.finished;
  if (finished && passDepth_ == 0) Compact();
  return finished ? 0 : id;
}

void RoutineScheduler::Resume(State& s) {
  // A routine may start another one while it runs, so the outer state is saved and restored.
  // Without this the outer routine's next wait would find no state, or the wrong one.
  State* previous = currentState;
  currentState = &s;
  s.running = true;
  s.wait = WaitKind::None;
  s.leaf.resume();
  s.running = false;
  currentState = previous;
  if (s.root.done()) {
    s.finished = true;
    if (auto error = s.root.handle().promise().error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        Log::Error(std::string("routine stopped by an exception: ") + e.what());
      } catch (...) {
        Log::Error("routine stopped by an unknown exception");
      }
    }
  }
  if (s.cancelled) s.finished = true;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& s : states_) {
    if (s->id == id && !s->finished) {
      s->cancelled = true;
      // A routine that stops itself keeps executing until its next suspension; one that is
      // suspended is finished on the spot.
      if (!s->running) s->finished = true;
    }
  }
  if (passDepth_ == 0) Compact();
}

// Matches by pointer, so a null owner stops the routines that were started without one.
void RoutineScheduler::StopAll(const Object* owner) {
  for (auto& s : states_) {
    if (s->owner == owner && !s->finished) {
      s->cancelled = true;
      if (!s->running) s->finished = true;
    }
  }
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::Clear() {
  for (auto& s : states_) {
    s->cancelled = true;
    if (!s->running) s->finished = true;
  }
  invocations_.clear();
  if (passDepth_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  for (auto& s : states_) {
    // Finished states can stay in the list until the next Compact, so being found is not enough.
    if (s->id == id) return !s->finished;
  }
  return false;
}

size_t RoutineScheduler::count() const {
  size_t n = 0;
  for (auto& s : states_) n += s->finished ? 0 : 1;
  return n;
}

void RoutineScheduler::Compact() {
  // Destroying a coroutine frame can run destructors that stop other routines,
  // so move the dead states out before they die.
  std::vector<std::unique_ptr<State>> dead;
  for (auto& s : states_) {
    if (s->finished && !s->running) dead.push_back(std::move(s));
  }
  std::erase_if(states_, [](const std::unique_ptr<State>& s) { return !s; });
  // Raising the depth keeps a Stop called from a frame's destructor from entering Compact again;
  // what it marks stays listed until a later Compact.
  ++passDepth_;
  dead.clear();
  --passDepth_;
}

void RoutineScheduler::ResumeAfterFixedStep() {
  const TimeState& t = Time::State();
  ++passDepth_;
  // The count is taken up front, so routines started during this pass are not visited by it. The
  // raised depth prevents removals that would shift the indexes.
  const size_t count = states_.size();
  for (size_t i = 0; i < count; ++i) {
    State& s = *states_[i];
    if (s.finished || s.running || s.wait != WaitKind::FixedUpdate) continue;
    if (s.owned && !s.ownerLife.lock()) {
      s.finished = true;
      continue;
    }
    // A wait recorded when 7 steps were complete resumes once the count reaches 8.
    if (t.fixedStepCount > s.setStep) Resume(s);
  }
  --passDepth_;
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::ResumeAfterUpdate() {
  const TimeState& t = Time::State();
  ++passDepth_;
  const size_t count = states_.size();
  for (size_t i = 0; i < count; ++i) {
    State& s = *states_[i];
    if (s.finished || s.running) continue;
    if (s.owned) {
      auto life = s.ownerLife.lock();
      if (!life || !life->target) {
        s.finished = true;
        continue;
      }
    }
    // Holds for every wait kind handled here, so even a wait of zero seconds lasts until a later
    // frame.
    if (t.frameCount <= s.setFrame) continue;
    bool ready = false;
    switch (s.wait) {
      // The small tolerance accepts a clock that lands just short of the deadline through rounding
      // of summed frame times.
      case WaitKind::Seconds: ready = t.time >= s.until - 1e-9; break;
      case WaitKind::SecondsRealtime: ready = t.realtime >= s.until - 1e-9; break;
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::Until: ready = s.predicate && s.predicate(); break;
      default: break;
    }
    if (ready) Resume(s);
  }
  --passDepth_;
  if (passDepth_ == 0) Compact();
}

// A negative delay counts as zero, and a repeatRate of zero or less makes the call fire once. Even
// without a delay, `fn` runs from FireInvokes and not from here.
void RoutineScheduler::Invoke(const Object* owner, std::function<void()> fn, float delay, float repeatRate) {
  Invocation inv{owner, owner ? std::weak_ptr<LifeToken>(owner->lifeToken()) : std::weak_ptr<LifeToken>(),
                 owner != nullptr, std::move(fn), Time::State().time + std::max(0.0f, delay), repeatRate};
  invocations_.push_back(std::move(inv));
}

void RoutineScheduler::CancelInvoke(const Object* owner) {
  for (auto& inv : invocations_) {
    // Only marks the entry, because this may be called from a callback while FireInvokes is
    // indexing the list.
    if (inv.owner == owner) inv.cancelled = true;
  }
}

bool RoutineScheduler::IsInvoking(const Object* owner) const {
  return std::any_of(invocations_.begin(), invocations_.end(),
                     [owner](const Invocation& inv) { return inv.owner == owner && !inv.cancelled; });
}

void RoutineScheduler::FireInvokes() {
  const TimeState& t = Time::State();
  const size_t count = invocations_.size();
  for (size_t i = 0; i < count; ++i) {
    if (invocations_[i].cancelled) continue;
    if (invocations_[i].owned) {
      auto life = invocations_[i].ownerLife.lock();
      if (!life || !life->target) {
        invocations_[i].cancelled = true;
        continue;
      }
    }
    if (t.time + 1e-9 < invocations_[i].due) continue;
    std::function<void()> fn = invocations_[i].fn;  // the vector may grow inside
    if (invocations_[i].repeatRate > 0) {
      // Advances from the planned time, not the actual one, so repeats do not drift: due at 1.0
      // with rate 0.5 and fired at 1.02, the next is due at 1.5. One pass fires an entry at most
      // once, so a long frame is caught up over later passes.
      invocations_[i].due += invocations_[i].repeatRate;
    } else {
      // Marked before the call, so IsInvoking no longer counts this entry while its own callback
      // runs.
      invocations_[i].cancelled = true;
    }
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("delayed call stopped by an exception: ") + e.what());
    }
  }
  std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled; });
}

}  // namespace vexo
