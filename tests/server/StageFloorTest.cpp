#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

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
// car (the default car alone while the game cannot pick one from the command
// line): a lap a player can drive is never refused as impossible.
TEST(StageFloorTest, EveryAutopilotLapIsSlowerThanItsStageFloor) {
  const std::string game = VEXO_EXECUTABLE;
  const auto boards = backend::StageBoards::FromCatalogue(std::string(VEXO_SOURCE_DIR) + "/assets/data/level_list.json");
  std::vector<std::string> cars{""};
  if (Output(game + " --help").find("--car") != std::string::npos) {
    cars.clear();
    const nlohmann::json carList = Catalogue("car_list.json");
    for (const auto& car : carList["cars"]) cars.push_back(car["id"].get<std::string>());
  }
  TempDir dir("stage-floor");
  int laps = 0;
  const nlohmann::json levels = Catalogue("level_list.json");
  for (const auto& level : levels["levels"]) {
    if (level.value("tutorial", false)) continue;
    const std::string scene = level["sceneName"];
    const std::string board = "Stage" + std::to_string(level["levelNumbering"].get<int>()) + "Leaderboard";
    EXPECT_GT(level.value("minLapSeconds", 0.0), 0.0) << scene << " has a board but no floor";
    for (const std::string& car : cars) {
      const std::string output = Output(game + " --headless --scene " + scene + " --autopilot --report json --save-dir " +
                                     (dir.path() / "save").string() + (car.empty() ? "" : " --car " + car));
      const size_t last = output.rfind("\n{");
      const auto report =
          nlohmann::json::parse(last == std::string::npos ? output : output.substr(last + 1), nullptr, false);
      ASSERT_TRUE(report.is_object() && report.value("finished", false)) << scene << " " << car << ": " << output;
      // The race clock's score: -(mm*10000 + ss*100 + cc).
      const int hundredths = int(std::floor(report["lapTime"].get<double>() * 100));
      const int score = -(hundredths / 6000 * 10000 + hundredths % 6000 / 100 * 100 + hundredths % 100);
      EXPECT_EQ(boards.Refusal(board, score), std::nullopt)
          << scene << " car " << car << ": lap " << report["lapTime"] << " s, floor " << level["minLapSeconds"];
      ++laps;
    }
  }
  EXPECT_GE(laps, 9);
}

}  // namespace
}  // namespace vexo
