#pragma once
// A path of cubic Bezier segments, walked by travelled distance.
//
// Points are anchor, handle, handle, anchor, handle, handle, anchor, ...:
// 3n + 1 points make n segments; a closed path has 3n points and its last
// segment runs from the last anchor through two handles back to the first.
// An arc-length table (samplesPerSegment samples per segment) maps a
// distance to a point, so equal distances are equal lengths along the curve.
//
//   BezierPath path({{0,0,0}, {0,0,5}, {5,0,10}, {10,0,10}});
//   Vector3 p = path.GetPointAtDistance(3.5f, EndOfPathInstruction::Stop);
//
// Every edit rebuilds the table and raises pathUpdated.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace vexo {

// What a distance past either end of the path means.
enum class EndOfPathInstruction {
  Loop,     // wraps around to the start
  Reverse,  // runs back along the path, and forth again
  Stop,     // stays at the end reached
};

class BezierPath {
 public:
  static constexpr int kDefaultSamplesPerSegment = 32;

  BezierPath() = default;
  // Throws std::invalid_argument when the count of points does not make whole segments.
  explicit BezierPath(std::vector<Vector3> points, bool closed = false,
                      int samplesPerSegment = kDefaultSamplesPerSegment);

  // Why `count` points cannot form a path (empty when they can).
  static const char* PointCountProblem(size_t count, bool closed);

  // Edits; each rebuilds the table and raises pathUpdated. SetPoints throws
  // std::invalid_argument as the constructor does; SetPoint throws
  // std::out_of_range for an index outside the points.
  void SetPoints(std::vector<Vector3> points, bool closed);
  void SetPoint(size_t index, const Vector3& point);
  // Moves every point by `offset`.
  void Translate(const Vector3& offset);

  const std::vector<Vector3>& points() const { return points_; }
  bool closed() const { return closed_; }
  int segmentCount() const;
  // False for an empty path (no points); a single anchor is a path of length 0.
  bool valid() const { return !points_.empty(); }
  float length() const { return table_.empty() ? 0.0f : table_.back().distance; }

  // The curve itself: segment `segment` at its own parameter t in [0, 1].
  Vector3 EvaluateSegment(int segment, float t) const;

  Vector3 GetPointAtDistance(float distance, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  // Unit direction of travel at `distance`: along the path, and back along it
  // on the returning legs of Reverse. Forward (0, 0, 1) on a path without length.
  Vector3 GetDirectionAtDistance(float distance, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  // Facing the direction of travel, with world up as up.
  Quaternion GetRotationAtDistance(float distance, EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
  // The distance along the path of the path point nearest to `point`.
  float GetClosestDistanceAlongPath(const Vector3& point) const;

  // The sampled curve (first anchor to last point), for drawing.
  std::vector<Vector3> SampledPoints() const;

  // Raised after every edit.
  mutable Event<> pathUpdated;

 private:
  struct Sample {
    Vector3 point;
    float distance;
    int segment;
    float t;
  };
  // Distance within [0, length] and whether travel runs backwards there.
  float Resolve(float distance, EndOfPathInstruction end, bool& backwards) const;
  // Segment and curve parameter at a distance within [0, length].
  void Locate(float distance, int& segment, float& t) const;
  Vector3 SegmentDerivative(int segment, float t) const;
  const Vector3& ControlPoint(int segment, int k) const;
  void Rebuild();

  std::vector<Vector3> points_;
  bool closed_ = false;
  int samplesPerSegment_ = kDefaultSamplesPerSegment;
  std::vector<Sample> table_;
};

}  // namespace vexo
