/*
 * Tells where a car is along a stage's waypoints and which point to steer for. Enabled lines sit
 * in a shared list whose last entry is the active one, so disabling that one hands over to the
 * line enabled before it. ClosestAhead turns a position into a waypoint index, and PointAhead
 * measures on from there.
 */
#include "game/race/RacingLine.h"

#include <algorithm>
#include <limits>

namespace vexo {

namespace {
std::vector<RacingLine*>& RacingLineRegistry() {
  static std::vector<RacingLine*> lines;
  return lines;
}
}  // namespace

void RacingLine::Hold::Reflect(FieldTable<Hold>& t) {
  t.Field("at", &Hold::at)
      .Field("watch", &Hold::watch)
      .Field("until", &Hold::until)
      .Field("within", &Hold::within)
      .Field("ride", &Hold::ride);
}

void RacingLine::Reflect(FieldTable<RacingLine>& t) {
  t.Field("points", &RacingLine::points)
      .Field("coastAt", &RacingLine::coastAt)
      .Field("skill1At", &RacingLine::skill1At)
      .Field("skill2At", &RacingLine::skill2At)
      .Field("holds", &RacingLine::holds)
      .Field("jumpAfter", &RacingLine::jumpAfter)
      .Field("lookAhead", &RacingLine::lookAhead)
      .Field("fullLockAngle", &RacingLine::fullLockAngle);
}

void RacingLine::OnEnable() { RacingLineRegistry().push_back(this); }
void RacingLine::OnDisable() { std::erase(RacingLineRegistry(), this); }

RacingLine* RacingLine::Active() {
  auto& lines = RacingLineRegistry();
  return lines.empty() ? nullptr : lines.back();
}

bool RacingLine::JumpsAfter(int index) const {
  return std::find(jumpAfter.begin(), jumpAfter.end(), index) != jumpAfter.end();
}

int RacingLine::ClosestAhead(const Vector3& position, int from) const {
  if (points.empty()) return -1;
  const int start = std::clamp(from, 0, int(points.size()) - 1);
  // A respawn can put the car behind its last point: look back a little too.
  const int first = std::max(0, start - 2);
  // With `from` at 10 on a long line, points 8 to 16 are compared.
  const int last = std::min(int(points.size()) - 1, start + 6);
  int best = start;
  float bestDistance = std::numeric_limits<float>::max();
  for (int i = first; i <= last; ++i) {
    const Vector3 d = points[size_t(i)] - position;
    // Height counts for a quarter in the squared distance: 4 m above adds 0.25 * 16 = 4, as much
    // as 2 m to the side.
    const float flat = d.x * d.x + d.z * d.z + 0.25f * d.y * d.y;
    if (flat < bestDistance) {
      bestDistance = flat;
      best = i;
    }
  }
  return best;
}

Vector3 RacingLine::PointAhead(int index, const Vector3& position, float distance) const {
  if (points.empty()) return position;
  int i = std::clamp(index, 0, int(points.size()) - 1);
  Vector3 from = position;
  float left = distance;
  // Walk from the car towards the next waypoints until `distance` is used up.
  for (int next = i + 1; next < int(points.size()) && !JumpsAfter(next - 1); ++next) {
    const Vector3 to = points[size_t(next)];
    const float leg = glm::length(to - from);
    // With 6 m to go and legs of 4 m and 5 m, the first leg leaves 2 m and the result lies 2/5
    // along the second. The `leg > 0` test prevents a division by zero when `distance` is 0 and
    // the car is exactly on the waypoint.
    if (leg >= left && leg > 0) return from + (to - from) * (left / leg);
    left -= leg;
    from = to;
  }
  // The line ran out, or stops at a jump: aim at its last point before that.
  int last = i;
  while (last + 1 < int(points.size()) && !JumpsAfter(last)) ++last;
  // A jump right after `index` gives that waypoint itself, even when the car is nearer to it than
  // `distance`.
  return points[size_t(last)];
}

}  // namespace vexo
