// Each front-end screen drawn on a real GL context (offscreen) in Korean and
// English, reached the way a player does: taps recorded into an input file.
#include <gtest/gtest.h>
#include <stb_image.h>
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

// The stage select's picture: the road from above on the card's dark inset,
// the start on the left; asked for headless it is refused.
TEST(MenuScreens, MinimapDrawsTheRoadFromAbove) {
  const auto dir = std::filesystem::temp_directory_path() / ("vexo-minimap-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto png = dir / "TestStage.png";
  int exitCode = -1;
  const std::string output = RunGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 " +
                                         std::string(VEXO_EXECUTABLE) + " --scene TestStage --width 1160 --height 308" +
                                         " --save-dir " + (dir / "save").string() + " --minimap " + png.string(),
                                     &exitCode);
  ASSERT_EQ(exitCode, 0) << output;
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  ASSERT_TRUE(pixels) << output;
  EXPECT_EQ(w, 1160);
  EXPECT_EQ(h, 308);
  auto at = [&](int x, int y) {
    const stbi_uc* p = pixels + 3 * (y * w + x);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(2, 2), (std::array<int, 3>{28, 37, 64})) << "the background around the course";
  // The test stage is one long straight: across the middle row, mostly road.
  int lit = 0;
  for (int x = 0; x < w; ++x) lit += at(x, h / 2)[0] > 60 ? 1 : 0;
  EXPECT_GT(lit, w * 3 / 4);
  stbi_image_free(pixels);

  const std::string refused =
      RunGame(std::string(VEXO_EXECUTABLE) + " --headless --scene TestStage --minimap " + png.string(), &exitCode);
  EXPECT_EQ(exitCode, 2);
  EXPECT_NE(refused.find("--minimap needs a window"), std::string::npos) << refused;
  std::filesystem::remove_all(dir);
}

}  // namespace
