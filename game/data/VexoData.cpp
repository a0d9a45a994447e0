/*
 * Turns a crown grade into its colour and scales a car's top speed and steering linearly between
 * fixed limits.
 */
#include "game/data/VexoData.h"

#include <stdexcept>

#include "engine/core/Math.h"

namespace vexo {

Color VexoData::CrownColor(int grade) {
  if (grade < 0 || grade >= crownLength) throw std::out_of_range("crown grade " + std::to_string(grade));
  return *Color::ParseHtml(crownColor[size_t(grade)]);
}

float VexoData::SpeedRating(float topSpeed) {
  // With limits 40 and 78, a top speed of 59 gives 19 / 38 = 0.5.
  return Mathf::Clamp01((topSpeed - minVelocity) / (maxVelocity - minVelocity));
}

float VexoData::HandlingRating(float maxSteering) {
  return Mathf::Clamp01((maxSteering - minCurve) / (maxCurve - minCurve));
}

}  // namespace vexo
