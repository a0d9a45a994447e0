#pragma once
// The backend client's static settings and the two helpers that name stage
// leaderboards and turn their scores back into time text.
#include <string>

namespace vexo {

class BackendConfig {
 public:
  // Rows asked for per leaderboard request.
  static constexpr int showLeaderboardCount = 50;
  // The game's title id at the leaderboard service.
  static inline std::string titleID = "VEXO";
  // How long a request may take before it fails with a timeout.
  static inline int requestTimeoutMs = 5000;

  // "Stage{0}Leaderboard" with {0} the number in decimal (also for -1).
  static std::string GetLeaderBoardName(int levelNumbering);
  // "mm:ss:cc" of |score|; every part at least two digits, zero-padded.
  static std::string ScoreToRecordTime(int score);
};

}  // namespace vexo
