/*
 * Parses and checks values the service and the client must agree on, and makes random hex tokens.
 * The statistic name check only asks whether the full parser found a stage number, so the check
 * and the parser cannot disagree.
 */
#include "game/services/protocol/BackendRules.h"

#include "game/services/protocol/DisplayNames.h"

#include <charconv>
#include <cstdint>
#include <random>

namespace vexo::backend {

namespace {
constexpr std::string_view kPrefix = "Stage";
constexpr std::string_view kSuffix = "Leaderboard";
}  // namespace

std::optional<int> StageOfStatisticName(std::string_view name) {
  if (name.size() <= kPrefix.size() + kSuffix.size()) return std::nullopt;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // Six digits at most fit an int easily. "Stage07Leaderboard" is refused for its leading zero,
  // while "Stage0Leaderboard" gives 0.
  if (digits.size() > 6 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  int stage = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), stage);
  if (ec != std::errc{} || end != digits.data() + digits.size() || stage < 0) return std::nullopt;
  return stage;
}

bool IsStageStatisticName(std::string_view name) { return StageOfStatisticName(name).has_value(); }

bool IsLapTimeScore(int value) {
  if (value >= 0) return false;
  // Widened before the sign flip, since negating the lowest int would overflow. -12345 gives 2345
  // / 100 = 23 seconds and passes; -16000 gives 60 and fails.
  const std::int64_t v = -std::int64_t(value);
  return (v % 10000) / 100 < 60;
}

bool IsAcceptableDisplayName(std::string_view name) { return NormalizeDisplayName(name).has_value(); }

std::string RandomHex(std::size_t bytes) {
  thread_local std::random_device device;
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (size_t i = 0; i < bytes; i += 4) {
    std::uint32_t word = device();
    for (size_t n = 0; n < 4 && i + n < bytes; ++n) {
      out.push_back(digits[(word >> 4) & 0xF]);
      out.push_back(digits[word & 0xF]);
      word >>= 8;
    }
  }
  return out;
}

}  // namespace vexo::backend
