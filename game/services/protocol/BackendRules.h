#pragma once
// What the leaderboard service accepts, checked by the service and by the
// game's client before it sends anything.
#include <optional>
#include <string>
#include <string_view>

namespace vexo::backend {

inline constexpr int kMaxDisplayNameCodePoints = 32;

// "Stage{n}Leaderboard" with n a stage number >= 0 written without leading zeros.
bool IsStageStatisticName(std::string_view name);
// The stage number of such a name; nothing for any other name.
std::optional<int> StageOfStatisticName(std::string_view name);

// A time score is -(mm*10000 + ss*100 + cc) of a lap: negative, with ss < 60
// (cc is 0..99 by construction). Zero or positive values are no lap time.
bool IsLapTimeScore(int value);

// A name the service takes (see DisplayNames.h for the rules and the form it
// keeps). Anything else (quotes, markup, SQL) is plain text to the service.
bool IsAcceptableDisplayName(std::string_view name);

// A random token of `bytes` bytes from the kernel's generator, as lowercase hex.
std::string RandomHex(std::size_t bytes);

}  // namespace vexo::backend
