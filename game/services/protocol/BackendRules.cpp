/*
 * Turns the leaderboard's text and number rules into plain checks that keep no state, apart from a
 * per-thread random source. Stage names are parsed by one function, and the yes/no check only asks
 * whether that parse gave a number, so the two cannot disagree. Display names are decoded byte by
 * byte as UTF-8 and refused at the first bad sequence.
 */
#include "game/services/protocol/BackendRules.h"

#include <charconv>
#include <cstdint>
#include <random>

namespace vexo::backend {

namespace {
constexpr std::string_view kPrefix = "Stage";
constexpr std::string_view kSuffix = "Leaderboard";
}  // namespace

std::optional<int> StageOfStatisticName(std::string_view name) {
  // With nothing between the 5-letter prefix and the 11-letter suffix there is no number, and the
  // subtraction below relies on the longer length.
  if (name.size() <= kPrefix.size() + kSuffix.size()) return std::nullopt;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // Six digits at most keep the value well inside int. "0" passes, "07" does not.
  if (digits.size() > 6 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  int stage = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), stage);
  // Parsing "12a" stops at the letter, so end must reach the last character.
  if (ec != std::errc{} || end != digits.data() + digits.size() || stage < 0) return std::nullopt;
  return stage;
}

bool IsStageStatisticName(std::string_view name) { return StageOfStatisticName(name).has_value(); }

bool IsLapTimeScore(int value) {
  if (value >= 0) return false;
  // Widened before negating, because the lowest int has no positive counterpart in int.
  const std::int64_t v = -std::int64_t(value);
  // -12345 gives 2345 / 100 = 23 seconds and passes; -16000 gives 60 and fails.
  return (v % 10000) / 100 < 60;
}

bool IsAcceptableDisplayName(std::string_view name) {
  int codePoints = 0;
  for (size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    std::uint32_t cp = 0;
    size_t length = 0;
    if (lead < 0x80) {
      cp = lead, length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F, length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F, length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07, length = 4;
    } else {
      return false;
    }
    if (i + length > name.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Smallest code point that needs each length, which refuses overlong forms: C0 AF decodes to
    // 0x2F, below 0x80.
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
    i += length;
    if (++codePoints > kMaxDisplayNameCodePoints) return false;
  }
  return codePoints > 0;
}

std::string RandomHex(std::size_t bytes) {
  thread_local std::random_device device;
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  // Each 32-bit word yields up to four bytes; the inner bound drops the surplus when the count is
  // no multiple of four.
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
