#pragma once
// The boards a leaderboard service keeps: one per stage of the game's stage
// catalogue (tutorials have none), each refusing laps faster than the
// stage's catalogue floor (`minLapSeconds`: no car can lap it quicker).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vexo::backend {

class StageBoards {
 public:
  // Reads the stage catalogue (assets/data/level_list.json): each entry's
  // levelNumbering, tutorial and minLapSeconds; other fields are not looked
  // at. Throws std::runtime_error naming the file when it cannot be read.
  static StageBoards FromCatalogue(const std::filesystem::path& file);

  // A board for stage `stage`, refusing laps under `floorHundredths`.
  void Add(int stage, int floorHundredths) { floors_[stage] = floorHundredths; }
  bool empty() const { return floors_.empty(); }

  // Why an update of statistic `board` with `value` is refused; nothing when it is taken.
  std::optional<std::string> Refusal(std::string_view board, int value) const;
  // Why a board cannot be read; nothing for a catalogue stage's board.
  std::optional<std::string> UnknownBoard(std::string_view board) const;

 private:
  std::map<int, int> floors_;
};

// The lap of a time score in hundredths of a second (the score encodes mm:ss:cc).
long long LapHundredthsOfScore(int score);

}  // namespace vexo::backend
