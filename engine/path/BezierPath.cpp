/*
 * Builds a chain of cubic Bezier curves and walks it by arc length. Rebuild samples the curves
 * into table_, whose distances run from 0 to the length of the path. A distance query goes through
 * Resolve, which applies the end rule, then Locate, which looks up segment and t in the table, and
 * then evaluates the curve itself there. The nearest-point query works on the straight pieces
 * between samples instead. table_ must match points_, so a change to the points has to end in
 * Rebuild.
 */
#include "engine/path/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace vexo {

// At least one sample per segment is kept, so Rebuild never divides by zero.
BezierPath::BezierPath(std::vector<Vector3> points, bool closed, int samplesPerSegment)
    : samplesPerSegment_(std::max(1, samplesPerSegment)) {
  if (const char* problem = PointCountProblem(points.size(), closed)) throw std::invalid_argument(problem);
  points_ = std::move(points);
  closed_ = closed;
  Rebuild();
}

const char* BezierPath::PointCountProblem(size_t count, bool closed) {
  if (count == 0) return nullptr;  // an empty path: nothing to walk, but not an error
  if (closed) {
    if (count < 3 || count % 3 != 0) return "a closed Bezier path needs 3 points per segment (anchor, handle, handle)";
    return nullptr;
  }
  // The remainder of 1 is the closing anchor. A lone anchor passes too, as a path with no
  // segments.
  if (count % 3 != 1) return "an open Bezier path needs 3n + 1 points (anchor, then handle, handle, anchor per segment)";
  return nullptr;
}

void BezierPath::SetPoints(std::vector<Vector3> points, bool closed) {
  // Checked before the old points are replaced, so a throw leaves the path as it was.
  if (const char* problem = PointCountProblem(points.size(), closed)) throw std::invalid_argument(problem);
  points_ = std::move(points);
  closed_ = closed;
  Rebuild();
  pathUpdated.Invoke();
}

void BezierPath::SetPoint(size_t index, const Vector3& point) {
  if (index >= points_.size()) {
    throw std::out_of_range("path point " + std::to_string(index) + " of " + std::to_string(points_.size()));
  }
  points_[index] = point;
  Rebuild();
  pathUpdated.Invoke();
}

void BezierPath::Translate(const Vector3& offset) {
  for (Vector3& p : points_) p += offset;
  Rebuild();
  pathUpdated.Invoke();
}

int BezierPath::segmentCount() const {
  if (points_.empty()) return 0;
  // 6 closed points and 7 open ones both make 2 segments.
  return closed_ ? int(points_.size() / 3) : int((points_.size() - 1) / 3);
}

const Vector3& BezierPath::ControlPoint(int segment, int k) const {
  // The wrap matters on a closed path: with 6 points, point 3 of segment 1 is index 6, which
  // becomes 0, the first anchor.
  return points_[size_t(segment * 3 + k) % points_.size()];
}

Vector3 BezierPath::EvaluateSegment(int segment, float t) const {
  // Handled before the clamp below, whose upper bound would be -1 without segments.
  if (segmentCount() == 0) return points_.empty() ? Vec3::zero : points_.front();
  segment = std::clamp(segment, 0, segmentCount() - 1);
  t = Mathf::Clamp01(t);
  const float u = 1.0f - t;
  // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  return ControlPoint(segment, 0) * (u * u * u) + ControlPoint(segment, 1) * (3 * u * u * t) +
         ControlPoint(segment, 2) * (3 * u * t * t) + ControlPoint(segment, 3) * (t * t * t);
}

// Clamps nothing, unlike EvaluateSegment: segment and t must be in range, as Locate returns them.
Vector3 BezierPath::SegmentDerivative(int segment, float t) const {
  const float u = 1.0f - t;
  const Vector3 a = ControlPoint(segment, 0), b = ControlPoint(segment, 1), c = ControlPoint(segment, 2),
                d = ControlPoint(segment, 3);
  Vector3 derivative = (b - a) * (3 * u * u) + (c - b) * (6 * u * t) + (d - c) * (3 * t * t);
  // A handle on its anchor has no tangent at that end: take the chord instead.
  if (Vec3::SqrMagnitude(derivative) < 1e-12f) derivative = d - a;
  return derivative;
}

void BezierPath::Rebuild() {
  table_.clear();
  if (points_.empty()) return;
  const int segments = segmentCount();
  table_.reserve(size_t(segments * samplesPerSegment_ + 1));
  // The start of the path. Later segments add no row for their t of 0, since it is the same point
  // as t 1 of the segment before.
  table_.push_back({points_.front(), 0.0f, 0, 0.0f});
  for (int s = 0; s < segments; ++s) {
    for (int i = 1; i <= samplesPerSegment_; ++i) {
      const float t = float(i) / float(samplesPerSegment_);
      const Vector3 p = EvaluateSegment(s, t);
      // Distances add up straight chords, so more samples per segment bring the length closer to
      // that of the true curve.
      table_.push_back({p, table_.back().distance + Vec3::Distance(table_.back().point, p), s, t});
    }
  }
}

float BezierPath::Resolve(float distance, EndOfPathInstruction end, bool& backwards) const {
  backwards = false;
  const float total = length();
  // Without a length there is nothing to wrap around, and a NaN or infinite distance has no place
  // on the path.
  if (total <= 0.0f || !std::isfinite(distance)) return 0.0f;
  switch (end) {
    case EndOfPathInstruction::Loop:
      return Mathf::Repeat(distance, total);
    case EndOfPathInstruction::Reverse: {
      // One cycle is the way there and back. On a path of length 10, a distance of 13 lies past
      // the end, so it becomes 7, running backwards.
      const float cycle = Mathf::Repeat(distance, total * 2.0f);
      backwards = cycle > total;
      return backwards ? total * 2.0f - cycle : cycle;
    }
    case EndOfPathInstruction::Stop:
      break;
  }
  return Mathf::Clamp(distance, 0.0f, total);
}

void BezierPath::Locate(float distance, int& segment, float& t) const {
  // First sample at or past the distance; the one before it starts the span.
  auto it = std::lower_bound(table_.begin(), table_.end(), distance,
                             [](const Sample& s, float d) { return s.distance < d; });
  // A distance of 0 or less finds the first row, which has no row before it to form a span.
  if (it == table_.begin()) {
    segment = 0;
    t = 0;
    return;
  }
  if (it == table_.end()) --it;
  const Sample& to = *it;
  const Sample& from = *(it - 1);
  const float span = to.distance - from.distance;
  const float f = span > 0.0f ? (distance - from.distance) / span : 0.0f;
  // A span never crosses a segment border except at its end, where t is 1.
  const float fromT = from.segment == to.segment ? from.t : 0.0f;
  segment = to.segment;
  // t is linear between two rows: halfway between t 0.25 and t 0.5 it is 0.375.
  t = fromT + (to.t - fromT) * Mathf::Clamp01(f);
}

Vector3 BezierPath::GetPointAtDistance(float distance, EndOfPathInstruction end) const {
  if (points_.empty()) return Vec3::zero;
  if (segmentCount() == 0) return points_.front();
  bool backwards = false;
  const float d = Resolve(distance, end, backwards);
  int segment = 0;
  float t = 0;
  Locate(d, segment, t);
  return EvaluateSegment(segment, t);
}

Vector3 BezierPath::GetDirectionAtDistance(float distance, EndOfPathInstruction end) const {
  if (segmentCount() == 0 || length() <= 0.0f) return Vec3::forward;
  bool backwards = false;
  const float d = Resolve(distance, end, backwards);
  int segment = 0;
  float t = 0;
  Locate(d, segment, t);
  const Vector3 direction = Vec3::Normalized(SegmentDerivative(segment, t));
  return backwards ? -direction : direction;
}

Quaternion BezierPath::GetRotationAtDistance(float distance, EndOfPathInstruction end) const {
  return Quat::LookRotation(GetDirectionAtDistance(distance, end), Vec3::up);
}

float BezierPath::GetClosestDistanceAlongPath(const Vector3& point) const {
  // Fewer than two rows means an empty path or a lone anchor.
  if (table_.size() < 2) return 0.0f;
  float best = std::numeric_limits<float>::max();
  float bestDistance = 0.0f;
  for (size_t i = 1; i < table_.size(); ++i) {
    const Sample& a = table_[i - 1];
    const Sample& b = table_[i];
    const Vector3 ab = b.point - a.point;
    const float lengthSq = Vec3::SqrMagnitude(ab);
    // Projects the point onto the piece and keeps it between the ends; a piece without length
    // counts as its start.
    const float f = lengthSq > 0.0f ? Mathf::Clamp01(Vec3::Dot(point - a.point, ab) / lengthSq) : 0.0f;
    const float gap = Vec3::SqrMagnitude(a.point + ab * f - point);
    // Strictly less, so among equal gaps the one earliest on the path wins.
    if (gap < best) {
      best = gap;
      bestDistance = a.distance + (b.distance - a.distance) * f;
    }
  }
  return bestDistance;
}

std::vector<Vector3> BezierPath::SampledPoints() const {
  std::vector<Vector3> out;
  out.reserve(table_.size());
  for (const Sample& s : table_) out.push_back(s.point);
  return out;
}

}  // namespace vexo
