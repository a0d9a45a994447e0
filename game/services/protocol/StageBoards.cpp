/*
 * Builds a map from stage number to shortest accepted lap out of the catalogue's JSON, then checks
 * statistic updates against it. Loading throws at the first entry it rejects, while the checks
 * return a reason as text.
 */
#include "game/services/protocol/StageBoards.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/services/protocol/BackendRules.h"

namespace vexo::backend {

StageBoards StageBoards::FromCatalogue(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("stage catalogue " + file.string() + ": cannot be read");
  // With exceptions off, malformed JSON yields a discarded value, which the object test below
  // rejects.
  const nlohmann::json catalogue = nlohmann::json::parse(in, nullptr, false);
  const auto fail = [&](const std::string& why) -> StageBoards {
    throw std::runtime_error("stage catalogue " + file.string() + ": " + why);
  };
  if (!catalogue.is_object()) return fail("not JSON");
  const auto fields = catalogue.find("fields");
  if (fields == catalogue.end() || !fields->is_object()) return fail("no fields");
  const auto levels = fields->find("levels");
  if (levels == fields->end() || !levels->is_array()) return fail("no levels");
  StageBoards boards;
  for (const auto& level : *levels) {
    if (!level.is_object()) return fail("a level is not an object");
    if (level.value("tutorial", false)) continue;
    const auto numbering = level.find("levelNumbering");
    if (numbering == level.end() || !numbering->is_number_integer()) return fail("a level has no levelNumbering");
    const double floorSeconds = level.value("minLapSeconds", 0.0);
    if (!(floorSeconds >= 0) || floorSeconds > 3600) return fail("a level's minLapSeconds is out of range");
    // Rounds down, so the stored floor is never stricter than the catalogue: 12.345 seconds
    // becomes 1234 hundredths.
    boards.Add(numbering->get<int>(), int(std::floor(floorSeconds * 100)));
  }
  if (boards.empty()) return fail("no stage has a board");
  return boards;
}

long long LapHundredthsOfScore(int score) {
  // Widened before negating, because the lowest int has no positive counterpart.
  const long long v = score < 0 ? -(long long)score : (long long)score;
  // 12345 is 1 minute, 23 seconds and 45 hundredths: 6000 + 2300 + 45 = 8345.
  return v / 10000 * 6000 + (v % 10000) / 100 * 100 + v % 100;
}

std::optional<std::string> StageBoards::UnknownBoard(std::string_view board) const {
  const auto stage = StageOfStatisticName(board);
  if (!stage || !floors_.contains(*stage)) return "no stage of the catalogue has that board";
  return std::nullopt;
}

std::optional<std::string> StageBoards::Refusal(std::string_view board, int value) const {
  if (auto unknown = UnknownBoard(board)) return unknown;
  if (!IsLapTimeScore(value)) return "the value is not a lap time score";
  // UnknownBoard has already passed, so the stage is present and `at` finds it.
  if (LapHundredthsOfScore(value) < floors_.at(*StageOfStatisticName(board))) {
    return "the lap is faster than the stage allows";
  }
  return std::nullopt;
}

}  // namespace vexo::backend
