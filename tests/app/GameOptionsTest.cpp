// The game's flags sit beside the runner's on one command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameOptions.h"

namespace vexo {
namespace {

// One parse's outcome: the runner's own result, the game's options and what was printed to stderr,
// so a test can check how flags were shared out and why a line was refused.
struct Parsed {
  ParseResult result;
  GameOptions options;
  std::string errors;
};

Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "vexo");
  std::vector<char*> argv;
  // The pointers aim into the strings of args, so the program name has to go in first: a later
  // insert could move the strings and leave argv dangling.
  for (auto& a : args) argv.push_back(a.data());
  Parsed parsed;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  parsed.result = GameCommandLine(parsed.options).Parse(int(argv.size()), argv.data());
  // Stdout is dropped, but its capture must still be ended, as GoogleTest allows one capturer per
  // stream and the next Parse starts another.
  testing::internal::GetCapturedStdout();
  parsed.errors = testing::internal::GetCapturedStderr();
  return parsed;
}

TEST(GameOptions, TheGameFlagsFillTheGameOptions) {
  const Parsed plain = Parse({"--headless"});
  ASSERT_FALSE(plain.result.exitCode);
  EXPECT_FALSE(plain.options.autopilot);
  EXPECT_FALSE(plain.options.listStages);
  EXPECT_EQ(plain.options.backend, "local");
  EXPECT_EQ(plain.result.config.windowTitle, "Vexo");  // window scripts find the window by it

  const Parsed set = Parse({"--headless", "--scene", "Stage03", "--autopilot", "--backend", "http://127.0.0.1:9", "--list-stages"});
  ASSERT_FALSE(set.result.exitCode);
  EXPECT_TRUE(set.result.config.headless);
  EXPECT_EQ(set.result.config.scene, "Stage03");
  EXPECT_TRUE(set.options.autopilot);
  EXPECT_TRUE(set.options.listStages);
  EXPECT_EQ(set.options.backend, "http://127.0.0.1:9");
}

TEST(GameOptions, ABackendThatIsNeitherLocalNorHttpIsRefused) {
  for (const char* backend : {"local", "http://h:1", "https://h", "https://board.example.org:8443/api/v1", "http://[::1]:9",
                              "http://127.0.0.1:65535/"}) {
    EXPECT_FALSE(Parse({"--backend", backend}).result.exitCode) << backend;
  }
  for (const char* backend : {"ftp://x", "", "localhost", "file:///etc/passwd", "http://", "https://", "https://x:99999999",
                              "http://h:0", "http://h:", "http://h:8o", "http://a b", "http://user:secret@h", "http://[::1",
                              "http:///path"}) {
    const Parsed refused = Parse({"--backend", backend});
    EXPECT_EQ(refused.result.exitCode, 2) << backend;
    // Matching the message as well as exit code 2 ties the refusal to --backend's value.
    EXPECT_NE(refused.errors.find("--backend: expected 'local' or an http(s) URL"), std::string::npos) << refused.errors;
  }
}

}  // namespace
}  // namespace vexo
