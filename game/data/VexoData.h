#pragma once
// Game-wide constants. Crown grades are 0 (Perfect) to 3 (Bad), best first;
// every array indexed by grade has crownLength entries.
#include <array>
#include <string>

#include "engine/core/Color.h"

namespace vexo {

struct VexoData {
  VexoData() = delete;

  static constexpr const char* defaultCarId = "001";
  static constexpr int startSpannerAmount = 10;
  static constexpr int maxSpannerAmount = 15;
  static constexpr float maxVelocity = 78;
  static constexpr float minVelocity = 40;
  static constexpr float maxCurve = 245;
  static constexpr float minCurve = 85;
  static constexpr std::array<const char*, 4> crownColor = {"#43EFFF", "#FFFA77", "#ECECEC", "#E7B39C"};
  static constexpr int getAdSpannerAmount = 3;
  static constexpr int getAdGemAmount = 40;
  static constexpr int displayRank = 50;
  static constexpr int spannerRestoreDuration = 120;
  static constexpr int crownLength = 4;
  static constexpr int cubeReward = 250;
  static constexpr int resolutionW = 1280;
  static constexpr int resolutionH = 720;

  // crownColor[grade] as an opaque colour; throws std::out_of_range outside 0..3.
  static Color CrownColor(int grade);

  // Fill amounts of the shop's and profile's rating bars, clamped to 0..1.
  static float SpeedRating(float topSpeed);
  static float HandlingRating(float maxSteering);
};

}  // namespace vexo
