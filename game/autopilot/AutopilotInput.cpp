#include "game/autopilot/AutopilotInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/race/RacingLine.h"
#include "game/race/RaceCarMotion.h"
#include "game/race/RaceHost.h"

namespace vexo {

namespace {
// The keys a desktop player uses for the two skill buttons.
constexpr KeyCode kSkill1Key = KeyCode::Q;
constexpr KeyCode kSkill2Key = KeyCode::E;

RaceCarMotion* FindCar() {
  World* world = World::Current();
  if (!world) return nullptr;
  for (const auto& object : world->objects()) {
    if (!object->activeInHierarchy()) continue;
    if (auto* car = object->GetComponent<RaceCarMotion>()) return car;
  }
  return nullptr;
}

bool Lists(const std::vector<int>& marks, int index) {
  return std::find(marks.begin(), marks.end(), index) != marks.end();
}

// Less than this many metres forward in one poll counts as standing still.
constexpr float kStandingStep = 0.01f;

// Speed control for the bends: the share of a car's cornering speed it takes
// a bend at, the deceleration it counts on when it brakes (the car brakes at
// 200 units/s^2), how far over the limit it coasts before it brakes, and a
// speed it never slows below for a bend, and how near a bend counts as the
// one the car is in.
constexpr float kCornerShare = 0.85f;
constexpr float kBrakeDeceleration = 120;
constexpr float kBrakeMargin = 3;
constexpr float kSlowest = 12;
constexpr float kInTheBend = 6;
constexpr float kStopShort = 2;  // metres short of a wait's point the car plans to stand

// Heading of a direction on the ground, in degrees clockwise from +z seen from above.
float Heading(const Vector3& direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }
}  // namespace

AutopilotInput::AutopilotInput(std::unique_ptr<InputSource> device, bool unattended)
    : device_(std::move(device)), unattended_(unattended) {}

void AutopilotInput::SetTextInputActive(bool active) {
  if (device_) device_->SetTextInputActive(active);
}
void AutopilotInput::SetTextInputRect(int x, int y, int w, int h) {
  if (device_) device_->SetTextInputRect(x, y, w, h);
}

void AutopilotInput::Poll(InputFrame& frame) {
  if (device_) device_->Poll(frame);
  const RaceHost* host = RaceHost::Current();
  if (unattended_) {
    const bool over = host && (host->CurrentGameState() == GameState::Win || host->CurrentGameState() == GameState::GameOver);
    // A stage that leaves by itself after its finish (the tutorial) takes its
    // host along: the count goes on until a new race is under way.
    const bool left = !host && framesSinceFinish_ > 0;
    framesSinceFinish_ = over || left ? framesSinceFinish_ + 1 : 0;
    // Two seconds at the headless frame rate: the finish is saved and reported by then.
    if (framesSinceFinish_ >= 120) frame.quit = true;
  }
  // The tutorial's instruction pages turn with Return once their next button shows.
  if (unattended_ && host && host->CurrentGameState() == GameState::Tutorial) {
    pressPage_ = !pressPage_;  // a key press every other frame
    if (pressPage_) {
      frame.Hold(KeyCode::Return);
    } else {
      frame.Release(KeyCode::Return);
    }
  } else {
    pressPage_ = false;
  }
  const RacingLine* line = RacingLine::Active();
  if (line != line_) {  // a new stage: start from its first point
    line_ = line;
    waypoint_ = 0;
    lastSkill1_ = lastSkill2_ = -1;
    car_ = {};
    holds_.clear();
    havePosition_ = false;
  }
  if (!car_) car_ = FindCar();
  RaceCarMotion* car = car_.get();
  if (!line || !car || line->points.empty()) {
    throttle_ = steering_ = 0;
    brake_ = false;
    return;
  }
  Decide(*line, *car);

  // The player's own driving keys give way to the autopilot's.
  for (KeyCode key : {KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S, KeyCode::LeftArrow,
                      KeyCode::A, KeyCode::RightArrow, KeyCode::D, kSkill1Key, kSkill2Key}) {
    frame.Release(key);
  }
  if (throttle_ > 0) frame.Hold(KeyCode::UpArrow);
  if (brake_) frame.Hold(KeyCode::DownArrow);
  frame.controllerAxes[size_t(ControllerAxis::LeftX)] = steering_;
  // A skill is a tap: held for this one frame, released on the next.
  if (tapSkill1_) frame.Hold(kSkill1Key);
  if (tapSkill2_) frame.Hold(kSkill2Key);
}

void AutopilotInput::Decide(const RacingLine& line, const RaceCarMotion& car) {
  const Transform* body = car.transform();
  const Vector3 position = body->position();
  waypoint_ = line.ClosestAhead(position, waypoint_);

  const Vector3 target = line.PointAhead(waypoint_, position, line.lookAhead);
  Vector3 toTarget = target - position;
  toTarget.y = 0;
  Vector3 forward = body->forward();
  forward.y = 0;
  if (glm::length(toTarget) < 1e-3f || glm::length(forward) < 1e-3f) {
    steering_ = 0;
  } else {
    float turn = Heading(toTarget) - Heading(forward);
    while (turn > 180) turn -= 360;
    while (turn < -180) turn += 360;
    const float lock = std::max(1.0f, line.fullLockAngle);
    steering_ = std::clamp(turn / lock, -1.0f, 1.0f);
  }
  throttle_ = Lists(line.coastAt, waypoint_) ? 0.0f : 1.0f;
  brake_ = false;
  // A fast car or a slow-steering one cannot take every bend flat out: slow
  // down in time for the sharpest bend ahead, as far ahead as the car needs
  // to brake for it.
  const float speed = car.getGroundVelocity();
  const float limit = SpeedForBendsAhead(line, car, position, speed);
  if (speed > limit) {
    throttle_ = 0;
    brake_ = speed > limit + kBrakeMargin;
  }
  if (Wait(line, position, forward)) throttle_ = 0;
  lastPosition_ = position;
  havePosition_ = true;
  lastWaypoint_ = waypoint_;

  tapSkill1_ = tapSkill2_ = false;
  if (Lists(line.skill1At, waypoint_) && lastSkill1_ != waypoint_) {
    tapSkill1_ = true;
    lastSkill1_ = waypoint_;
  }
  if (Lists(line.skill2At, waypoint_) && lastSkill2_ != waypoint_) {
    tapSkill2_ = true;
    lastSkill2_ = waypoint_;
  }
}

float AutopilotInput::SpeedForBendsAhead(const RacingLine& line, const RaceCarMotion& car, const Vector3& position,
                                         float speed) const {
  const auto& p = line.points;
  float limit = std::numeric_limits<float>::infinity();
  // Far enough to brake from this speed, and one look-ahead more.
  const float reach = speed * speed / (2 * kBrakeDeceleration) + line.lookAhead + 10;
  Vector3 from = position;
  float along = 0;
  for (size_t i = size_t(waypoint_); i + 1 < p.size() && along < reach; ++i) {
    if (line.JumpsAfter(int(i))) break;  // past a portal the car starts afresh
    along += glm::length(Vector3(p[i].x - from.x, 0, p[i].z - from.z));
    from = p[i];
    // A wait ahead (a ferry) is a stop: arrive there slow enough to stop.
    for (size_t h = 0; h < line.holds.size(); ++h) {
      const bool released = h < holds_.size() && holds_[h].released;
      if (!released && line.holds[h].at == int(i) && line.holds[h].watch) {
        limit = std::min(limit, std::sqrt(2 * kBrakeDeceleration * std::max(0.0f, along - kStopShort)));
      }
    }
    if (i == 0 || line.JumpsAfter(int(i) - 1)) continue;
    const Vector3 in = p[i] - p[i - 1], out = p[i + 1] - p[i];
    const float lengthIn = glm::length(Vector3(in.x, 0, in.z)), lengthOut = glm::length(Vector3(out.x, 0, out.z));
    if (lengthIn < 0.1f || lengthOut < 0.1f) continue;
    float turn = std::fabs(Heading(out) - Heading(in));
    if (turn > 180) turn = 360 - turn;
    if (turn < 1) continue;
    // The bend through this point, as a circle through its two legs.
    const float radius = 0.5f * (lengthIn + lengthOut) / glm::radians(turn);
    const float bend = kCornerShare * car.CornerSpeed(radius);
    // A bend within a few metres is the one the car is in: no room to brake.
    const float room = std::max(0.0f, along - kInTheBend);
    limit = std::min(limit, std::sqrt(bend * bend + 2 * kBrakeDeceleration * room));
  }
  return std::max(limit, kSlowest);
}

bool AutopilotInput::Wait(const RacingLine& line, const Vector3& position, const Vector3& forward) {
  if (holds_.size() != line.holds.size()) holds_.assign(line.holds.size(), {});
  // Brought back behind a wait (a respawn): wait there again.
  if (waypoint_ < lastWaypoint_) {
    for (size_t i = 0; i < holds_.size(); ++i) {
      if (line.holds[i].at > waypoint_) holds_[i] = {};
    }
  }
  for (size_t i = 0; i < holds_.size(); ++i) {
    const RacingLine::Hold& hold = line.holds[i];
    HoldState& state = holds_[i];
    if (state.released || waypoint_ < hold.at || !hold.watch) continue;
    const Vector3 watched = hold.watch->position();
    Vector3 away = watched - hold.until;
    away.y = 0;
    const bool there = glm::length(away) <= hold.within;
    if (!there) state.seenAway = true;
    if (there && state.seenAway) {
      state.released = true;
      continue;
    }
    // Stand still (on what the car rides, when it rides it) until then.
    Vector3 step = havePosition_ ? position - lastPosition_ : Vector3{0, 0, 0};
    if (hold.ride && state.watched) step -= watched - state.lastWatch;
    state.lastWatch = watched;
    state.watched = true;
    const float length = glm::length(forward);
    brake_ = length > 1e-3f && glm::dot(step, forward / length) > kStandingStep;
    return true;
  }
  return false;
}

}  // namespace vexo
