// Each front-end screen drawn on a real GL context (offscreen) in Korean and
// English, reached the way a player does: taps recorded into an input file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string RunGame(const std::string& command, int* exitCode) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

struct Tap {
  int frame;
  int x, y;  // screen pixels, y up, on 1280 x 720
};

// An input file of `frames` frames with a tap (press, release) at each given frame.
void WriteTaps(const std::filesystem::path& file, int frames, const std::vector<Tap>& taps) {
  std::ofstream out(file);
  out << "{\"format\":\"vexo-input/1\"}\n";
  for (int f = 0; f < frames; ++f) {
    std::string line = "{}";
    for (const Tap& t : taps) {
      if (f == t.frame || f == t.frame + 1) {
        line = "{\"m\":[" + std::to_string(t.x) + "," + std::to_string(t.y) + "," + (f == t.frame ? "1" : "0") + "]}";
      }
    }
    out << line << "\n";
  }
}

TEST(MenuScreens, EveryScreenRendersWithoutAnError) {
  struct Case {
    const char* name;
    const char* scene;
    int frames;
    std::vector<Tap> taps;
  } cases[] = {
      {"title", "Title", 90, {}},
      {"stage_select", "Main", 100, {}},
      {"shop", "Main", 130, {{90, 530, 52}}},
      {"profile_name_popup", "Main", 160, {{90, 750, 52}, {125, 1128, 425}}},
      {"leaderboard", "Main", 130, {{90, 810, 218}}},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-menu-screens-" + std::to_string(getpid()));
  for (const char* lang : {"ko", "en"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + lang);
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      const auto input = dir / "taps.jsonl";
      WriteTaps(input, c.frames, c.taps);
      const auto png = dir / (std::string(c.name) + "_" + lang + ".png");
      int exitCode = -1;
      const std::string output =
          RunGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 " + std::string(VEXO_EXECUTABLE) +
                  " --scene " + c.scene + " --input " + input.string() + " --frames " + std::to_string(c.frames) +
                  " --lang " + lang + " --save-dir " + (dir / "save").string() + " --report json --screenshot " +
                  png.string(),
              &exitCode);
      ASSERT_EQ(exitCode, 0) << output;
      EXPECT_EQ(output.find("error:"), std::string::npos) << output;
      EXPECT_GT(std::filesystem::exists(png) ? std::filesystem::file_size(png) : 0, 10000u) << output;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
