/*
 * Builds keyed curves and samples them. The factories differ just in the tangents they give the
 * keys, and Evaluate turns the two keys around a time into a cubic. It finds them by binary
 * search, so keys must be in ascending time; AddKey keeps that order, but the constructor and the
 * mutable keys() do not enforce it.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>

namespace vexo {

AnimationCurve AnimationCurve::Smooth(const std::vector<std::pair<float, float>>& points) {
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < points.size(); ++i) {
    float tangent = 0;
    if (i > 0 && i + 1 < points.size()) {
      float dt = points[i + 1].first - points[i - 1].first;
      // The slope between the two neighbours: for (0,0), (1,2), (3,3) the middle key gets 3 / 3 =
      // 1. The end keys use their one adjacent segment, here 2 and 0.5.
      tangent = dt != 0 ? (points[i + 1].second - points[i - 1].second) / dt : 0;
    } else if (points.size() > 1) {
      size_t a = i == 0 ? 0 : i - 1, b = i == 0 ? 1 : i;
      float dt = points[b].first - points[a].first;
      tangent = dt != 0 ? (points[b].second - points[a].second) / dt : 0;
    }
    keys.push_back({points[i].first, points[i].second, tangent, tangent});
  }
  return AnimationCurve(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  // Flat tangents at both ends make the value start and stop gently: a quarter of the way in time
  // it has covered about 0.16 of the change.
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0, value, 0, 0}}); }

void AnimationCurve::AddKey(Keyframe key) {
  // A key with the same time as an existing one goes after it.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key later than `time`. The clamps above ensure that it exists and has a key before
  // it.
  auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *right;
  const Keyframe& k0 = *(right - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  float t = (time - k0.time) / dt;
  float t2 = t * t, t3 = t2 * t;
  float h00 = 2 * t3 - 3 * t2 + 1;
  float h10 = t3 - 2 * t2 + t;
  float h01 = -2 * t3 + 3 * t2;
  float h11 = t3 - t2;
  // Tangents are in value per unit of time, so dt scales them to the segment's 0..1 parameter.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace vexo
