#pragma once
#include <cstddef>
#include <vector>

namespace vexo {

// A keyed curve. Between two keys it is a cubic Hermite segment using the
// outgoing tangent of the left key and the incoming tangent of the right one;
// outside the keys it is clamped to the first/last value.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}

  // Keys with smooth (Catmull-Rom like) tangents computed from their neighbours.
  static AnimationCurve Smooth(const std::vector<std::pair<float, float>>& points);
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float value);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  std::vector<Keyframe>& keys() { return keys_; }
  size_t length() const { return keys_.size(); }
  void AddKey(Keyframe key);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace vexo
