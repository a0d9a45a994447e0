// TestStage played in a real window under Xvfb with keys and clicks made by
// xdotool (WindowGame): a crash and a retry, a pause and a resume, a finish,
// and the win screen's way to the menu. The stage screens drawn in Korean from
// recorded runs.
#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "WindowGame.h"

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


// Runs under xvfb-run (CTest test_app_played); needs xdotool.
TEST(PlayedStage, CrashRetryPauseResumeFinishAndBackToTheMenu) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (CTest runs it under xvfb-run)";
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-played-stage-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  WindowGame game(dir);
  ASSERT_TRUE(game.Start({"--scene", "TestStage", "--lang", "en"}));
  ASSERT_TRUE(game.WaitFor("the car standing on the road, half a second in", [](const nlohmann::json& s) {
    return s.value("race", std::string()) == "Intro" && s.value("frame", 0) >= 30 && s.contains("car") &&
           s["car"].value("grounded", false);
  }));

  // 1. Off the straight line into the obstacle on the left: Left held for 4
  //    to 16 frames from the start puts the car into it.
  game.KeyDown("Up Left");
  ASSERT_TRUE(game.WaitFor("Left held for 8 frames", WindowGame::KeyHeldFor("LeftArrow", 8)));
  game.KeyUp("Left");
  ASSERT_TRUE(game.WaitFor("the explosion", [](const nlohmann::json& s) { return s.value("explosions", 0) == 1; }));
  game.KeyUp("Up");
  ASSERT_TRUE(game.WaitFor("the game-over screen", WindowGame::Settled("GameOverScreen/Play")));
  ASSERT_TRUE(game.Screenshot("stage-game-over"));
  ASSERT_TRUE(game.Click("GameOverScreen/Play"));
  ASSERT_TRUE(game.WaitFor("the restart", [](const nlohmann::json& s) { return s.value("restarts", 0) == 1; }));
  ASSERT_TRUE(game.WaitFor("the stage waiting for the start again", WindowGame::RaceIs("Intro")));

  // 2. Drive for a second, pause with Escape and resume.
  game.KeyDown("Up");
  ASSERT_TRUE(game.WaitFor("the race", WindowGame::RaceIs("Play")));
  ASSERT_TRUE(game.WaitFor("a second of driving", WindowGame::KeyHeldFor("UpArrow", 60)));
  game.Key("Escape");
  ASSERT_TRUE(game.WaitFor("the pause", WindowGame::RaceIs("Pause")));
  ASSERT_TRUE(game.WaitFor("the pause screen", WindowGame::Settled("PauseScreen/Resume")));
  ASSERT_TRUE(game.Screenshot("stage-pause"));
  ASSERT_TRUE(game.Click("PauseScreen/Resume"));
  ASSERT_TRUE(game.WaitFor("the race going on", WindowGame::RaceIs("Play")));
  game.KeyUp("Up");
  game.KeyDown("Up");  // held again once the race runs

  // 3. On to the finish; the win screen reveals its lines, then its Menu button.
  ASSERT_TRUE(game.WaitFor("the finish", WindowGame::RaceIs("Win")));
  game.KeyUp("Up");
  ASSERT_TRUE(game.WaitFor("the win screen's buttons", WindowGame::Shows("WinScreen/Menu")));
  ASSERT_TRUE(game.Screenshot("stage-win"));
  ASSERT_TRUE(game.Click("WinScreen/Menu"));
  ASSERT_TRUE(game.WaitFor("the menu", [](const nlohmann::json& s) { return s.value("scene", std::string()) == "Main"; }));

  const nlohmann::json report = game.Finish();
  ASSERT_TRUE(report.is_object()) << game.log();
  EXPECT_EQ(report.value("explosions", 0), 1) << "the car hit the obstacle once\n" << game.log();
  EXPECT_EQ(report.value("restarts", 0), 1) << "\"Try again\" put the car back\n" << game.log();
  EXPECT_EQ(report.value("pauses", 0), 1) << game.log();
  EXPECT_TRUE(report.value("finished", false)) << "resumed and reached the finish\n" << game.log();
  EXPECT_EQ(report.value("scene", std::string()), "Main") << game.log();
  EXPECT_EQ(game.log().find("error:"), std::string::npos) << game.log();
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// A fall off the course after a checkpoint, played with the keys: the
// game-over screen says the car fell and that the retry starts at the
// checkpoint, and "Try again" puts the car there. FallTest's road ends in an
// open drop 25 m past its checkpoint (at z = 30).
TEST(PlayedStage, AFallAfterACheckpointSaysSoAndTheRetryStartsThere) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (CTest runs it under xvfb-run)";
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-played-fall-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  WindowGame game(dir);
  ASSERT_TRUE(game.Start({"--scene", "FallTest", "--lang", "en"}));
  ASSERT_TRUE(game.WaitFor("the car standing on the road", [](const nlohmann::json& s) {
    return s.value("race", std::string()) == "Intro" && s.value("frame", 0) >= 30 && s.contains("car") &&
           s["car"].value("grounded", false);
  }));
  game.KeyDown("Up");
  ASSERT_TRUE(game.WaitFor("the fall", [](const nlohmann::json& s) { return s.value("falls", 0) == 1; }));
  game.KeyUp("Up");
  ASSERT_TRUE(game.WaitFor("the game-over screen", WindowGame::Settled("GameOverScreen/Play")));
  auto text = [](const nlohmann::json& s, const std::string& path) {
    for (const auto& t : s.value("texts", nlohmann::json::array())) {
      const std::string at = t.value("path", std::string());
      if (at.size() >= path.size() && at.compare(at.size() - path.size(), path.size(), path) == 0) return t.value("text", std::string());
    }
    return std::string();
  };
  ASSERT_TRUE(game.WaitFor("the fall message", [&](const nlohmann::json& s) {
    return text(s, "GameOverScreen/Card/Title") == "Your car fell off the course!" &&
           text(s, "GameOverScreen/Card/Sub") == "Try again goes back to the last checkpoint";
  }));
  ASSERT_TRUE(game.Screenshot("stage-fall"));
  ASSERT_TRUE(game.Click("GameOverScreen/Play"));
  ASSERT_TRUE(game.WaitFor("the car back at the checkpoint", [](const nlohmann::json& s) {
    if (s.value("race", std::string()) != "Intro" || s.value("restarts", 0) != 1 || !s.contains("car")) return false;
    const auto& p = s["car"]["position"];
    return s["car"].value("grounded", false) && std::abs(p[0].get<double>()) < 0.5 &&
           std::abs(p[2].get<double>() - 32) < 1.0;  // the checkpoint's spawn, 2 m past its line
  }));
  const nlohmann::json report = game.Finish();
  ASSERT_TRUE(report.is_object()) << game.log();
  EXPECT_EQ(report.value("falls", 0), 1) << game.log();
  EXPECT_EQ(report.value("explosions", 0), 1) << game.log();
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// With a personal best on Stage01 (the autopilot's, with the quicker car
// 002), a race in the starting car shows the best as a ghost ahead of the
// player, the first checkpoint's split says how far behind in red, and R puts
// the car back on the start line in the same scene.
TEST(PlayedStage, TheBestRunDrivesAsAGhostTheSplitShowsTheDeltaAndRRestarts) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (CTest runs it under xvfb-run)";
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-played-ghost-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const std::string best = std::string(VEXO_EXECUTABLE) + " --headless --scene Stage01 --autopilot --car 002 --save-dir " +
                           (dir / "save").string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(best.c_str()), 0);
  ASSERT_TRUE(std::filesystem::exists(dir / "save" / "runs" / "Stage01.vxrun"));

  WindowGame game(dir);
  ASSERT_TRUE(game.Start({"--scene", "Stage01", "--autopilot", "--lang", "en"}));
  auto text = [](const nlohmann::json& s, const std::string& path) {
    for (const auto& t : s.value("texts", nlohmann::json::array())) {
      const std::string at = t.value("path", std::string());
      if (at.size() >= path.size() && at.compare(at.size() - path.size(), path.size(), path) == 0) return t.value("text", std::string());
    }
    return std::string();
  };
  nlohmann::json start;
  ASSERT_TRUE(game.WaitFor("the car and its ghost on the start line", [&](const nlohmann::json& s) {
    if (!s.contains("car") || !s.contains("ghost") || !s["car"].value("grounded", false)) return false;
    start = s["car"]["position"];
    return s["ghost"].value("shown", false);
  }));
  ASSERT_TRUE(game.WaitFor("the first split, behind the best", [&](const nlohmann::json& s) {
    return text(s, "SplitBanner/SplitTime").find("<color=#FF5A4E>+") != std::string::npos;
  }));
  const nlohmann::json atSplit = game.state();
  // The quicker best is ahead of the player by then.
  const auto& car = atSplit["car"]["position"];
  const auto& ghost = atSplit["ghost"]["position"];
  EXPECT_GT(std::hypot(ghost[0].get<double>() - car[0].get<double>(), ghost[2].get<double>() - car[2].get<double>()), 5.0);
  ASSERT_TRUE(game.Screenshot("ghost-and-split"));

  // The autopilot sets off again at once, so the restart shows as a clock back
  // at its first seconds in the same scene, with no scene load in between.
  game.Key("r");
  ASSERT_TRUE(game.WaitFor("the race clock back at the start, same scene", [&](const nlohmann::json& s) {
    const std::string clock = text(s, "ClockPanel/Time");
    return s.value("scene", std::string()) == "Stage01" && (clock.rfind("00:00:", 0) == 0 || clock.rfind("00:01:", 0) == 0);
  }));
  const nlohmann::json report = game.Finish();
  ASSERT_TRUE(report.is_object()) << game.log();
  EXPECT_TRUE(report["timing"]["marks"].contains("restartDone")) << report.dump();
  EXPECT_EQ(report["timing"]["scenes"].size(), 1u) << "the restart loaded no scene";
  if (!HasFailure()) std::filesystem::remove_all(dir);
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
