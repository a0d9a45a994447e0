#include <gtest/gtest.h>

#include <cctype>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "game/services/BackendTransport.h"
#include "game/services/protocol/BackendProtocol.h"
#include "tests/server/ServerProcess.h"

namespace vexo {
namespace {

using namespace vexo::testing;
using namespace vexo::backend;

std::string RunCommand(const std::string& command, int& exitCode) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// The game itself, headless, from the title through a recorded finish of the
// test stage with --backend pointing at a real vexo-backend: the title logs
// in and the finish lands on the stage's board. The player has started the
// game before (so the title opens the menu, not the tutorial) and steps from
// the tutorial's card to the test stage's.
TEST(GameRunTest, AFinishedRunReachesTheServiceBoard) {
  TempDir dir("game-run");
  BackendServer server(dir.path());
  int exitCode = -1;
  const std::string earlier = RunCommand(std::string(VEXO_EXECUTABLE) + " --headless --frames 5 --save-dir " +
                                      (dir.path() / "save").string() + " --backend " + server.url(), exitCode);
  ASSERT_EQ(exitCode, 0) << earlier;
  const std::string output = RunCommand(std::string(VEXO_EXECUTABLE) + " --headless --input " + VEXO_SOURCE_DIR +
                                     "/tests/app/data/TitleToStageRun.jsonl --report json --save-dir " +
                                     (dir.path() / "save").string() + " --backend " + server.url(),
                                 exitCode);
  ASSERT_EQ(exitCode, 0) << output;
  const size_t last = output.rfind("\n{");
  const nlohmann::json report =
      nlohmann::json::parse(last == std::string::npos ? output : output.substr(last + 1), nullptr, false);
  ASSERT_TRUE(report.is_object() && report.value("finished", false)) << output;

  auto reader = MakeHttpTransport(server.url());
  auto login = Decode<LoginAnswer>(
      reader->Send({kLoginPath, Encode(LoginRequest{"a-reading-device-credential", "VEXO", true, true}), {}}, 5000)
          .response.body);
  ASSERT_TRUE(login);
  auto board = Decode<LeaderboardAnswer>(
      reader->Send({kLeaderboardPath, Encode(LeaderboardRequest{"Stage1Leaderboard", 0, 50}), login->ticket}, 5000)
          .response.body);
  ASSERT_TRUE(board);
  ASSERT_EQ(board->leaderboard.size(), 1u) << ReadFile(server.logFile());
  const int lapHundredths = int(report["lapTime"].get<double>() * 100);
  EXPECT_NEAR(-board->leaderboard[0].statValue, lapHundredths, 1);
  std::string tag = board->leaderboard[0].playerId.substr(0, 6);
  for (char& c : tag) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(board->leaderboard[0].displayName, "Racer" + tag) << "a new account named after its id";
}

}  // namespace
}  // namespace vexo
