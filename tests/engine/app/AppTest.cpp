/*
 * Checks three entry points of the app: command line parsing, the choice of language and a
 * complete headless run. The parser tests go through Parse, which builds an argv the way a shell
 * would. The Runner test plays a whole run in-process and then reads the figures from the static
 * report.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/AppConfig.h"
#include "engine/app/Device.h"
#include "engine/app/Runner.h"

using namespace vexo;

namespace {
// Takes the arguments by value because it puts the program name in front, where argv[0] belongs.
// The pointers are collected only after that insert, which may move the strings.
ParseResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "vexo");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ParseResult r = ParseCommandLine(int(argv.size()), argv.data());
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return r;
}
}  // namespace

TEST(CommandLine, AcceptsTheDocumentedFlagsAndRefusesBadOnes) {
  ParseResult ok = Parse({"--headless", "--scene", "Main", "--frames", "600", "--report", "json", "--lang", "ko"});
  ASSERT_FALSE(ok.exitCode);
  EXPECT_TRUE(ok.config.headless);
  EXPECT_EQ(ok.config.scene, "Main");
  EXPECT_EQ(*ok.config.frames, 600);
  EXPECT_EQ(ok.config.lang, "ko");

  const std::vector<std::vector<std::string>> bad = {
      {"--lang", "fr"}, {"--frames", "-3"}, {"--frames", "3", "--seconds", "2"},
      {"--report", "xml"}, {"--backend", "ftp://x"}, {"--no-such-flag"},
  };
  // Parse works on a copy, so args[0] is still the offending flag.
  for (const auto& args : bad) EXPECT_TRUE(Parse(args).exitCode.has_value()) << args[0];
}

TEST(Device, LanguageComesFromTheLocaleUnlessOverridden) {
  EXPECT_EQ(Device::LanguageFromLocale("ko_KR.UTF-8"), Device::Language::Korean);
  EXPECT_EQ(Device::LanguageFromLocale("en_US.UTF-8"), Device::Language::English);
  EXPECT_EQ(Device::LanguageFromLocale("C"), Device::Language::English);
  // From here on the result no longer depends on the locale.
  Device::OverrideLanguage("ko");
  EXPECT_EQ(Device::GetLanguage(), Device::Language::Korean);
  Device::OverrideLanguage("");
}

TEST(Runner, HeadlessRunCountsFramesAndGameTime) {
  AppConfig config;
  config.headless = true;
  config.frames = 600;
  Runner runner(config);
  ASSERT_EQ(runner.Run(), 0);
  EXPECT_EQ(Runner::Report()["frames"], 600);
  // 600 frames of 1/60 s make 10 s of game time, however long the run really took.
  EXPECT_NEAR(Runner::Report()["gameSeconds"].get<double>(), 10.0, 1e-3);
  EXPECT_EQ(Runner::Report()["scene"], "Title");
}
