/*
 * Steps timed value changes and runs their callbacks. The Tweens functions build a TweenCore whose
 * capture reads the start value and whose apply writes a value for a fraction, then hand it to the
 * current world's manager; the returned Tween shares that core, so later setter calls affect the
 * stored tween. Each Advance passes through Step, which spends the delay, captures once, counts
 * loops and applies the eased fraction. Finish is the shared end for completion and kills, and
 * finished cores leave the list at the end of Advance.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/scene/Transform.h"

namespace vexo {

// A tween without a target is never dead. The raw pointer is not followed here; the life token
// decides, so this can be asked after the target is destroyed.
bool TweenCore::TargetDead() const {
  if (!target) return false;
  auto life = targetLife.lock();
  return !life || !life->target;
}

Tween& Tween::SetEase(Ease ease) {
  if (core_) core_->ease = ease;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  // Has no effect once the tween has started. Before that, a new call replaces the remaining
  // delay.
  if (core_ && !core_->started) core_->delay = core_->delayLeft = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (core_) {
    // Zero is read as one loop, and negative counts repeat without end.
    core_->loops = loops == 0 ? 1 : loops;
    core_->loopType = type;
  }
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
  if (core_) core_->unscaled = unscaledTime;
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (core_) core_->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::SetTarget(const Object* target) {
  if (core_) {
    core_->target = target;
    core_->targetLife = target ? target->lifeToken() : nullptr;
  }
  return *this;
}
void Tween::Kill(bool complete) {
  if (core_ && !core_->finished) TweenManager::Finish(*core_, complete);
}
void Tween::Complete() { Kill(true); }

// ---------------------------------------------------------------------------

void TweenManager::Finish(TweenCore& t, bool complete) {
  if (t.finished) return;
  // Set before any callback runs, so a Kill or Complete made from inside one returns at once and
  // onComplete cannot run twice.
  t.finished = true;
  if (!complete || t.TargetDead()) return;
  // A tween completed during its delay has not read its start value yet, and apply needs it.
  if (!t.started && t.capture) t.capture();
  t.started = true;
  // A yoyo with an even loop count ends where it began.
  bool backwards = t.loopType == LoopType::Yoyo && t.loops > 0 && t.loops % 2 == 0;
  // Writes the end directly, without the easing curve. Yoyo with 2 loops ends at fraction 0 and
  // with 3 at 1; an endless yoyo that is completed by hand goes to 1.
  if (t.apply) t.apply(backwards ? 0.0f : 1.0f, backwards ? 0.0f : 1.0f);
  if (t.onComplete) {
    auto fn = std::move(t.onComplete);
    fn();
  }
}

void TweenManager::Step(TweenCore& t, float dt) {
  if (t.finished) return;
  if (t.TargetDead()) {
    t.finished = true;  // target destroyed: stop quietly
    return;
  }
  if (t.delayLeft > 0) {
    t.delayLeft -= dt;
    if (t.delayLeft > 0) return;
    // Time left over after the delay counts towards the tween: with 0.1 left and a step of 0.25,
    // the tween begins 0.15 in.
    dt = -t.delayLeft;
    t.delayLeft = 0;
  }
  if (!t.started) {
    t.started = true;
    if (t.capture) t.capture();
  }
  t.elapsed += dt;
  // One long step may cover several loops. With duration 1, 3 loops and elapsed 2.25, two loops
  // are counted and 0.25 remains for the third.
  while (true) {
    if (t.duration <= 0 || t.elapsed >= t.duration) {
      ++t.loopsDone;
      bool more = t.loops < 0 || t.loopsDone < t.loops;
      if (!more) {
        Finish(t, true);
        return;
      }
      t.elapsed = t.duration <= 0 ? 0 : t.elapsed - t.duration;
      // A zero duration would never use up the elapsed time, so such a tween counts one loop per
      // step and leaves here.
      if (t.duration <= 0) break;
      continue;
    }
    break;
  }
  float raw = t.duration > 0 ? t.elapsed / t.duration : 1.0f;
  // Odd passes of a yoyo run in reverse: a quarter into the second pass, raw is 0.75. Flipping
  // before easing makes the way back retrace the same curve.
  if (t.loopType == LoopType::Yoyo && (t.loopsDone % 2) == 1) raw = 1 - raw;
  if (t.apply) t.apply(EaseValue(t.ease, raw), raw);
}

void TweenManager::AfterUpdate() {
  const TimeState& time = Time::State();
  Advance(time.deltaTime, time.unscaledDeltaTime);
}

void TweenManager::Advance(float scaledDt, float unscaledDt) {
  // Tweens made while stepping (an OnComplete starting the next) begin next frame.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    // Looked up by index each time, because a callback that adds a tween can reallocate the
    // vector.
    std::shared_ptr<TweenCore> t = tweens_[i];  // keeps it alive through its callbacks
    Step(*t, t->unscaled ? unscaledDt : scaledDt);
  }
  std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& t) { return t->finished; });
}

Tween TweenManager::Add(std::shared_ptr<TweenCore> core) {
  tweens_.push_back(core);
  return Tween(std::move(core));
}

int TweenManager::Kill(const Object* target, bool complete) {
  int n = 0;
  // Walks a copy because onComplete may add tweens while this loop runs. Those new tweens are not
  // stopped, even if they have the same target.
  auto snapshot = tweens_;
  for (auto& t : snapshot) {
    // Checked again for each entry, since an earlier callback may have finished this one. A null
    // target matches nothing, so tweens without a target are left to KillAll.
    if (!t->finished && t->target == target && target) {
      Finish(*t, complete);
      ++n;
    }
  }
  return n;
}

int TweenManager::KillAll(bool complete) {
  int n = 0;
  auto snapshot = tweens_;
  for (auto& t : snapshot) {
    if (!t->finished) {
      Finish(*t, complete);
      ++n;
    }
  }
  return n;
}

int TweenManager::ActiveCount() const {
  int n = 0;
  // Tweens of a destroyed target stay listed until the next step marks them, so they are left out
  // here.
  for (auto& t : tweens_) n += (!t->finished && !t->TargetDead()) ? 1 : 0;
  return n;
}

void InstallTweens(World& world) { world.GetOrAddSystem<TweenManager>(); }
// Tweens have no authored component types; kept so the app registers every module alike.
void RegisterTweenTypes() {}

// ---------------------------------------------------------------------------

namespace Tweens {

TweenManager& Manager() {
  World* w = World::Current();
  if (!w) throw std::logic_error("tweens need a current world");
  return w->GetOrAddSystem<TweenManager>();
}

namespace {

// Builds a tween that blends linearly from the captured start to `end`; the easing is already in
// the fraction. From 10 to 20, a fraction of 0.25 gives 12.5, and back or elastic curves may go
// past either end.
template <typename V>
Tween MakeValueTween(std::function<V()> getter, std::function<void(V)> setter, V end, float duration,
                     const Object* target) {
  auto core = std::make_shared<TweenCore>();
  // Shared because capture writes it and apply reads it, and both lambdas outlive this call.
  auto start = std::make_shared<V>();
  core->capture = [getter, start] { *start = getter(); };
  core->apply = [setter, start, end](float eased, float) { setter(*start + (end - *start) * eased); };
  core->duration = duration;
  Tween t = Manager().Add(core);
  t.SetTarget(target);
  return t;
}

}  // namespace

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
         const Object* target) {
  return MakeValueTween<float>(std::move(getter), std::move(setter), endValue, duration, target);
}
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue, float duration,
         const Object* target) {
  return MakeValueTween<Vector2>(std::move(getter), std::move(setter), endValue, duration, target);
}
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue, float duration,
         const Object* target) {
  return MakeValueTween<Vector3>(std::move(getter), std::move(setter), endValue, duration, target);
}

Tween Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch, float duration,
            int vibrato, float elasticity, const Object* target) {
  auto core = std::make_shared<TweenCore>();
  auto start = std::make_shared<Vector3>();
  // With zero swings the sine would stay at zero and nothing would move; a negative count would
  // reverse the first swing.
  vibrato = std::max(1, vibrato);
  elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  core->capture = [getter, start] { *start = getter(); };
  core->apply = [setter, start, punch, vibrato, elasticity](float, float raw) {
    // The last write uses the start value itself, so no rounding error from the sine is left
    // behind.
    if (raw >= 1) {
      setter(*start);
      return;
    }
    // A decaying swing: out towards the punch, back past the start scaled by
    // the elasticity, `vibrato` half-swings over the tween.
    float s = std::sin(raw * float(vibrato) * 3.14159265f);
    // With vibrato 2 and elasticity 0.5, raw 0.25 gives 1 * 0.75, or 75% of the punch, and raw
    // 0.75 gives -0.5 * 0.25, or 12.5% on the other side.
    if (s < 0) s *= elasticity;
    setter(*start + punch * (s * (1 - raw)));
  };
  core->duration = duration;
  // The swing reads only the raw fraction, so SetEase on the returned handle does not change its
  // shape.
  core->ease = Ease::Linear;
  Tween t = Manager().Add(core);
  t.SetTarget(target);
  return t;
}

Tween DelayedCall(float delay, std::function<void()> fn, const Object* target) {
  auto core = std::make_shared<TweenCore>();
  // With no duration, the first step after the delay completes the tween and calls onComplete.
  // Even a delay of zero waits for the manager's next Advance, and killing the handle before then
  // cancels the call.
  core->duration = 0;
  core->onComplete = std::move(fn);
  Tween t = Manager().Add(core);
  t.SetTarget(target).SetDelay(delay);
  return t;
}

Tween Move(Transform* t, Vector3 end, float d) {
  // The transform is also the target. Step and Finish test the target before calling these
  // lambdas, which is what keeps the captured pointer from being used after its destruction.
  return To([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, end, d, t);
}
namespace {
Tween Axis(Transform* t, int axis, float end, float d, bool local) {
  return To(
      [t, axis, local] { return local ? t->localPosition()[axis] : t->position()[axis]; },
      [t, axis, local](float v) {
        // Reads the whole vector afresh and replaces one component, so MoveX and MoveY can run on
        // the same transform together without undoing each other.
        Vector3 p = local ? t->localPosition() : t->position();
        p[axis] = v;
        local ? t->SetLocalPosition(p) : t->SetPosition(p);
      },
      end, d, t);
}
}  // namespace
Tween MoveX(Transform* t, float end, float d) { return Axis(t, 0, end, d, false); }
Tween MoveY(Transform* t, float end, float d) { return Axis(t, 1, end, d, false); }
Tween MoveZ(Transform* t, float end, float d) { return Axis(t, 2, end, d, false); }
Tween LocalMove(Transform* t, Vector3 end, float d) {
  return To([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, end, d, t);
}
Tween LocalMoveX(Transform* t, float end, float d) { return Axis(t, 0, end, d, true); }
Tween LocalMoveY(Transform* t, float end, float d) { return Axis(t, 1, end, d, true); }
Tween LocalMoveZ(Transform* t, float end, float d) { return Axis(t, 2, end, d, true); }
Tween Scale(Transform* t, Vector3 end, float d) {
  return To([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end, d, t);
}
Tween Scale(Transform* t, float end, float d) { return Scale(t, Vector3(end), d); }
Tween PunchScale(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
  return Punch([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, punch, d, vibrato,
               elasticity, t);
}
Tween PunchPosition(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
  return Punch([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, punch, d, vibrato,
               elasticity, t);
}

int Kill(const Object* target, bool complete) { return Manager().Kill(target, complete); }
int KillAll(bool complete) { return Manager().KillAll(complete); }

}  // namespace Tweens
}  // namespace vexo
