/*
 * Runs the game headless on its autopilot for each pairing of a non-tutorial stage and a car, and
 * checks that the server's score rule accepts the resulting lap. The catalogue files supply the
 * pairs, worker threads fill in the raw output of each run, and the main thread parses and judges
 * it after joining them. Each lap time is turned into the leaderboard's integer score before it is
 * put to the boards object.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "game/services/protocol/StageBoards.h"
#include "tests/server/ServerProcess.h"

namespace vexo {
namespace {

using namespace vexo::testing;

std::string Output(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  pclose(pipe);
  return output;
}

nlohmann::json Catalogue(const char* file) {
  std::ifstream in(std::string(VEXO_SOURCE_DIR) + "/assets/data/" + file);
  return nlohmann::json::parse(in)["fields"];
}

// The service's floor of every stage is under the autopilot's lap with every
// car of the catalogue: a lap a player can drive is never refused as impossible.
TEST(StageFloorTest, EveryAutopilotLapIsSlowerThanItsStageFloor) {
  const std::string game = VEXO_EXECUTABLE;
  const auto boards = backend::StageBoards::FromCatalogue(std::string(VEXO_SOURCE_DIR) + "/assets/data/level_list.json");
  std::vector<std::string> cars;
  // Kept in a named variable because the loop below walks a reference into it; before C++23, a
  // range-for over a member of the temporary would outlive the temporary.
  const nlohmann::json carList = Catalogue("car_list.json");
  for (const auto& car : carList["cars"]) cars.push_back(car["id"].get<std::string>());
  TempDir dir("stage-floor");
  struct Lap {
    std::string scene, board, car;
    double floor = 0;
    std::string output;
  };
  std::vector<Lap> laps;
  const nlohmann::json levels = Catalogue("level_list.json");
  for (const auto& level : levels["levels"]) {
    if (level.value("tutorial", false)) continue;
    EXPECT_GT(level.value("minLapSeconds", 0.0), 0.0) << level["sceneName"] << " has a board but no floor";
    for (const std::string& car : cars) {
      // The board name is built from the level's number, not its scene name: number 2 gives
      // Stage2Leaderboard. The floor is kept here just for the failure message, since boards reads
      // the catalogue itself.
      laps.push_back({level["sceneName"], "Stage" + std::to_string(level["levelNumbering"].get<int>()) + "Leaderboard",
                      car, level.value("minLapSeconds", 0.0), ""});
    }
  }
  // A few runs at a time, each with a save folder of its own.
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    // The worker number is captured by value because the loop goes on changing w; the rest is
    // shared by reference.
    workers.emplace_back([&, w] {
      // The atomic increment hands each index to one worker, and laps no longer grows, so the
      // threads write to separate elements without a lock.
      for (size_t i; (i = next++) < laps.size();) {
        Lap& lap = laps[i];
        lap.output = Output(game + " --headless --scene " + lap.scene + " --autopilot --report json --save-dir " +
                            (dir.path() / ("save-" + std::to_string(w))).string() + " --car " + lap.car);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  for (const Lap& lap : laps) {
    // The report starts at the last line that opens with a brace, so log lines before it are
    // dropped. Parsing with exceptions off yields a non-object on bad output, which the assertion
    // reports along with the text.
    const size_t last = lap.output.rfind("\n{");
    const auto report =
        nlohmann::json::parse(last == std::string::npos ? lap.output : lap.output.substr(last + 1), nullptr, false);
    ASSERT_TRUE(report.is_object() && report.value("finished", false)) << lap.scene << " " << lap.car << ": " << lap.output;
    // The race clock's score: -(mm*10000 + ss*100 + cc).
    const int hundredths = int(std::floor(report["lapTime"].get<double>() * 100));
    // 83.456 s is cut to 8345 hundredths: 1 minute, 23 seconds and 45 hundredths, so the score is
    // -12345.
    const int score = -(hundredths / 6000 * 10000 + hundredths % 6000 / 100 * 100 + hundredths % 100);
    EXPECT_EQ(boards.Refusal(lap.board, score), std::nullopt)
        << lap.scene << " car " << lap.car << ": lap " << report["lapTime"] << " s, floor " << lap.floor;
  }
  // Without this, an empty or shortened catalogue would let the loops above pass with little or
  // nothing checked.
  EXPECT_GE(laps.size(), 9u * 7u);
}

}  // namespace
}  // namespace vexo
