/*
 * Builds a stage's leaderboard name from its number and splits a packed decimal score into time
 * text.
 */
#include "game/services/BackendConfig.h"

#include <cstdint>
#include <cstdio>

namespace vexo {

std::string BackendConfig::GetLeaderBoardName(int levelNumbering) {
  return "Stage" + std::to_string(levelNumbering) + "Leaderboard";
}

std::string BackendConfig::ScoreToRecordTime(int score) {
  // Widened first: |INT_MIN| does not fit an int.
  const std::int64_t v = score < 0 ? -std::int64_t(score) : std::int64_t(score);
  char text[40];
  // Each part takes two decimal digits from the right: 12345 gives 1, 23 and 45, so 01:23:45.
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(v / 10000),
                static_cast<long long>((v % 10000) / 100), static_cast<long long>(v % 100));
  return text;
}

}  // namespace vexo
