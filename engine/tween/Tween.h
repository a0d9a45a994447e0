#pragma once
// Tweens: timed interpolation of a value towards an end value.
//
//   Tweens::LocalMoveX(line, -20, 1.1f).SetEase(Ease::OutQuad);
//   Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 0.5f).OnComplete(done);
//
// A tween captures its start value when it starts (after its delay), advances
// in the frame's AfterUpdate on scaled time (SetUpdate(true) for unscaled time)
// and is dropped quietly once its target (if it has one) is destroyed. The
// returned Tween is a handle; it may be dropped, the manager keeps the tween.
// Needs a TweenManager in the current world (InstallTweens).
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/World.h"
#include "engine/tween/Ease.h"

namespace vexo {

class Transform;

enum class LoopType { Restart, Yoyo };
VEXO_ENUM(LoopType, {LoopType::Restart, "Restart"}, {LoopType::Yoyo, "Yoyo"})

struct TweenCore {
  std::function<void()> capture;                         // reads the start value
  std::function<void(float eased, float raw)> apply;     // writes the value for a fraction
  std::function<void()> onComplete;
  std::weak_ptr<LifeToken> targetLife;
  const Object* target = nullptr;
  float duration = 0;
  float delay = 0;
  float elapsed = 0;  // time spent in the current loop (after the delay)
  float delayLeft = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: forever
  int loopsDone = 0;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool started = false;
  bool finished = false;  // completed or killed; removed by the manager
  bool TargetDead() const;
};

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // loops < 0 repeats forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: run on unscaled time (keeps going at timeScale 0).
  Tween& SetUpdate(bool unscaledTime);
  Tween& OnComplete(std::function<void()> fn);
  // The object whose destruction stops the tween and that Kill(target) finds.
  Tween& SetTarget(const Object* target);

  // Stops the tween; with `complete` it first jumps to the end and calls OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end value and finishes (calls OnComplete).
  void Complete();
  bool IsActive() const { return core_ && !core_->finished && !core_->TargetDead(); }
  float Elapsed() const { return core_ ? core_->elapsed : 0; }
  float Duration() const { return core_ ? core_->duration : 0; }

 private:
  std::shared_ptr<TweenCore> core_;
};

// Advances every tween once per frame (AfterUpdate). One per world.
class TweenManager : public WorldSystem {
 public:
  void AfterUpdate() override;
  void Shutdown() override { tweens_.clear(); }

  Tween Add(std::shared_ptr<TweenCore> core);
  // Stops the tweens of `target`; returns how many were stopped.
  int Kill(const Object* target, bool complete = false);
  int KillAll(bool complete = false);
  // Tweens that are running or waiting for their delay.
  int ActiveCount() const;
  // Advances by an explicit step (scaled and unscaled time given separately).
  void Advance(float scaledDt, float unscaledDt);

  static void Step(TweenCore& t, float dt);
  static void Finish(TweenCore& t, bool complete);

 private:
  std::vector<std::shared_ptr<TweenCore>> tweens_;
};

void InstallTweens(World& world);
void RegisterTweenTypes();

namespace Tweens {
// The manager of the current world (made on first use so game code never
// finds it missing).
TweenManager& Manager();

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
         const Object* target = nullptr);
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
         float duration, const Object* target = nullptr);
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
         float duration, const Object* target = nullptr);
// Shakes a value out to `punch` and back: `vibrato` swings, `elasticity` 0..1
// is how far it swings back past the start. Ends exactly at the start value.
Tween Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch, float duration,
            int vibrato = 10, float elasticity = 1, const Object* target = nullptr);
// Calls `fn` after `delay` seconds.
Tween DelayedCall(float delay, std::function<void()> fn, const Object* target = nullptr);

Tween Move(Transform* t, Vector3 end, float duration);
Tween MoveX(Transform* t, float end, float duration);
Tween MoveY(Transform* t, float end, float duration);
Tween MoveZ(Transform* t, float end, float duration);
Tween LocalMove(Transform* t, Vector3 end, float duration);
Tween LocalMoveX(Transform* t, float end, float duration);
Tween LocalMoveY(Transform* t, float end, float duration);
Tween LocalMoveZ(Transform* t, float end, float duration);
Tween Scale(Transform* t, Vector3 end, float duration);
Tween Scale(Transform* t, float end, float duration);
Tween PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);

int Kill(const Object* target, bool complete = false);
int KillAll(bool complete = false);
}  // namespace Tweens

}  // namespace vexo
