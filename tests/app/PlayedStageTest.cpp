// TestStage played in a real window under Xvfb with injected keys and clicks
// (tests/app/play_test_stage.sh): a crash and a retry, a pause and a resume, a
// finish, and the win screen's way to the menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

std::string RunCommand(const std::string& command, int* exitCode) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

nlohmann::json LastReport(const std::string& output) {
  nlohmann::json report;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.front() == '{') {
      auto parsed = nlohmann::json::parse(line, nullptr, false);
      if (!parsed.is_discarded()) report = parsed;
    }
  }
  return report;
}

bool OnPath(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

TEST(PlayedStage, CrashRetryPauseResumeFinishAndBackToTheMenu) {
  if (!OnPath("xvfb-run") || !OnPath("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (make deps)";
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-played-stage-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const std::string command = "ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " +
                              std::string(VEXO_TEST_DATA) + "/../play_test_stage.sh " + VEXO_EXECUTABLE + " " +
                              (dir / "save").string() + " " + (dir / "out").string() + " --lang en";
  int exitCode = -1;
  const std::string output = RunCommand(command, &exitCode);
  ASSERT_EQ(exitCode, 0) << output;

  const nlohmann::json report = LastReport(output);
  ASSERT_TRUE(report.is_object()) << output;
  EXPECT_EQ(report.value("explosions", 0), 1) << "the car hit the obstacle once\n" << output;
  EXPECT_EQ(report.value("restarts", 0), 1) << "\"Try again\" put the car back\n" << output;
  EXPECT_EQ(report.value("pauses", 0), 1) << output;
  EXPECT_TRUE(report.value("finished", false)) << "resumed and reached the finish\n" << output;
  // The win screen's menu button asks for the menu scene: it is running, or
  // (in a build without it) its load was asked for and refused by name.
  const bool inMenu = report.value("scene", std::string()) == "Main";
  EXPECT_TRUE(inMenu || output.find("'Main'") != std::string::npos) << output;
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "last.png"));
  std::filesystem::remove_all(dir);
}

// Each stage screen drawn on a real GL context (offscreen, no X needed) in
// Korean, reached by a recorded run: the driving page, the win screen while it
// reveals, the game-over screen, the pause screen. (The played run above
// draws them all in English.)
TEST(PlayedStage, EveryScreenRendersWithoutAnError) {
  struct Case {
    const char* name;
    const char* input;
    int frames;
    const char* reached;  // the report field that shows the screen was opened
  } cases[] = {
      {"driving", "TestStageStraightRun.jsonl", 40, nullptr},
      {"win", "TestStageStraightRun.jsonl", 330, "finished"},
      {"gameover", "TestStageCrashRun.jsonl", 240, "explosions"},
      {"pause", "TestStagePauseRun.jsonl", 75, "pauses"},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-screens-" + std::to_string(getpid()));
  for (const char* lang : {"ko"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + lang);
      std::filesystem::remove_all(dir);
      const auto png = dir / (std::string(c.name) + ".png");
      int exitCode = -1;
      const std::string output = RunCommand(
          "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 " + std::string(VEXO_EXECUTABLE) +
              " --scene TestStage --input " + VEXO_TEST_DATA + "/" + c.input + " --frames " +
              std::to_string(c.frames) + " --lang " + lang + " --save-dir " + (dir / "save").string() +
              " --report json --screenshot " + png.string(),
          &exitCode);
      ASSERT_EQ(exitCode, 0) << output;
      EXPECT_EQ(output.find("error:"), std::string::npos) << output;
      EXPECT_GT(std::filesystem::exists(png) ? std::filesystem::file_size(png) : 0, 10000u) << output;
      if (c.reached) {
        EXPECT_TRUE(LastReport(output).contains(c.reached)) << output;
      }
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
