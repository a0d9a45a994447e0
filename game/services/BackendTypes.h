#pragma once
// What the backend client hands to its callers.
#include <optional>
#include <string>

namespace vexo {

// One leaderboard row, in rank order (position 0 is the best).
struct PlayerLeaderboardEntry {
  std::optional<std::string> displayName;  // absent for an account that never set one
  std::string playerId;
  int statValue = 0;  // the time score
  int position = 0;
};

// Why a request failed: the service's error code (1058 = the name is taken)
// or one of the client's own (no answer, timeout, bad answer).
struct BackendError {
  int errorCode = 0;
  std::string errorMessage;
  // "<code>: <message>", for debug lines.
  std::string GenerateErrorReport() const { return std::to_string(errorCode) + ": " + errorMessage; }
};

}  // namespace vexo
