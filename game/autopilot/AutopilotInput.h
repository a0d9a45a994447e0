#pragma once
// An input source that drives like a player: it holds the throttle key and
// moves the controller stick, aiming along the stage's racing line, and taps
// the skill keys where the line says so; in a run nobody watches it also
// turns the tutorial's pages with Return. Where the line holds for something (a ferry) it brakes to a stop
// and waits, as a driver watching it would. What the device (or nothing, in a
// headless run) reports is passed through first, so Escape and the window
// still work; the autopilot's own driving replaces the player's.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/InputSource.h"

namespace vexo {

class RaceCarMotion;
class RacingLine;

class AutopilotInput : public InputSource {
 public:
  // `unattended` (headless runs, which have nobody to read a page or press a
  // button on the result screen): turn the tutorial's pages, and end the run
  // two seconds after the car crosses the finish line or blows up for good.
  // In a window the player reads and turns the pages; the autopilot drives.
  AutopilotInput(std::unique_ptr<InputSource> device, bool unattended);

  void Poll(InputFrame& frame) override;
  void SetTextInputActive(bool active) override;
  void SetTextInputRect(int x, int y, int w, int h) override;

  // Throttle (0 or 1) and steering (-1..1) decided in the last poll.
  float throttle() const { return throttle_; }
  bool braking() const { return brake_; }
  float steering() const { return steering_; }
  int waypoint() const { return waypoint_; }

 private:
  void Decide(const RacingLine& line, const RaceCarMotion& car);
  // The speed from which the car can still slow down in time for every bend
  // of the line within its braking distance.
  float SpeedForBendsAhead(const RacingLine& line, const RaceCarMotion& car, const Vector3& position,
                           float speed) const;
  // True while a hold of the line keeps the car waiting; sets the brake.
  bool Wait(const RacingLine& line, const Vector3& position, const Vector3& forward);

  struct HoldState {
    bool released = false;
    bool seenAway = false;  // the watched object was elsewhere since the wait began
    bool watched = false;
    Vector3 lastWatch{0, 0, 0};
  };

  std::unique_ptr<InputSource> device_;
  Ref<RaceCarMotion> car_;
  const RacingLine* line_ = nullptr;
  int waypoint_ = 0;
  int lastSkill1_ = -1, lastSkill2_ = -1;
  bool tapSkill1_ = false, tapSkill2_ = false;
  float throttle_ = 0, steering_ = 0;
  bool brake_ = false;
  std::vector<HoldState> holds_;
  Vector3 lastPosition_{0, 0, 0};
  bool havePosition_ = false;
  int lastWaypoint_ = 0;
  bool unattended_ = false;
  int framesSinceFinish_ = 0;
  bool pressPage_ = false;  // Return held this frame, to turn a tutorial page
};

}  // namespace vexo
