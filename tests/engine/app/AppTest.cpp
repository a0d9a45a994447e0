/*
 * Checks how a run is configured and carried out: the command line, the language choice and a
 * headless run. The command line tests go through the Parse helper, which builds an argv, captures
 * what is printed and returns the ParseResult; an exitCode in it means the run must not start, and
 * without one the config is ready to use. A null CommandLine means the plain ParseCommandLine, so
 * the same helper covers the runner's own options and those a program adds.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <vector>

#include "engine/app/AppConfig.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Device.h"
#include "engine/app/Runner.h"

using namespace vexo;

namespace {
// `errors` receives what the parse printed on standard error.
ParseResult Parse(std::vector<std::string> args, const CommandLine* commandLine = nullptr, std::string* errors = nullptr) {
  // argv[0] is the program name, so the real arguments start at 1. The pointers taken below go
  // into these strings, so `args` must not change after the loop.
  args.insert(args.begin(), "vexo");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // Both streams are captured so that usage and error text stays out of the test's output. Each
  // capture has to be ended before the next Parse can start one.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ParseResult r = commandLine ? commandLine->Parse(int(argv.size()), argv.data()) : ParseCommandLine(int(argv.size()), argv.data());
  testing::internal::GetCapturedStdout();
  const std::string printed = testing::internal::GetCapturedStderr();
  if (errors) *errors = printed;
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

  // Each row is refused for one reason; the third has two valid values that may not be given
  // together.
  const std::vector<std::vector<std::string>> bad = {
      {"--lang", "fr"}, {"--frames", "-3"}, {"--frames", "3", "--seconds", "2"},
      {"--report", "xml"}, {"--backend", "ftp://x"}, {"--no-such-flag"},
  };
  for (const auto& args : bad) EXPECT_TRUE(Parse(args).exitCode.has_value()) << args[0];
}

// Values that could only end a run badly are refused before it starts.
TEST(CommandLine, RefusesValuesARunCannotUse) {
  // Each case pairs arguments with a part of the message, so a refusal for some other reason still
  // fails the test.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--seconds", "1e308"}, "at most 1000000 seconds"},
      {{"--seconds", "1000001"}, "at most 1000000 seconds"},
      {{"--seed", "-1"}, "the seed must be a whole number"},
      {{"--seed", "99999999999999999999999"}, "the seed must be a whole number"},
      {{"--seed", "18446744073709551616"}, "the seed must be a whole number"},
      {{"--seed", "1.5"}, "the seed must be a whole number"},
      {{"--state-file", "/nonexistent/dir/s.json"}, "the folder '/nonexistent/dir' does not exist"},
      {{"--state-file", "/tmp"}, "'/tmp' is a folder"},
      {{"--state-file", "/nonexistent.json/"}, "does not exist"},
  };
  for (const auto& c : cases) {
    std::string errors;
    EXPECT_TRUE(Parse(c.args, nullptr, &errors).exitCode.has_value()) << c.args[0] << " " << c.args[1];
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.args[0] << " " << c.args[1] << ": " << errors;
  }
  // The largest values that pass: 1000001 seconds and the seed 18446744073709551616, each one
  // higher, are refused above. That seed is 2^64, one more than 64 bits can hold.
  const ParseResult ok = Parse({"--seconds", "1000000", "--seed", "18446744073709551615", "--state-file", "/tmp/vexo-state.json"});
  ASSERT_FALSE(ok.exitCode);
  EXPECT_EQ(ok.config.seed, 18446744073709551615u);
  EXPECT_EQ(*ok.config.seconds, 1e6);
}

TEST(CommandLine, AProgramAddsItsOwnOptionsAndChecks) {
  // Captured by reference by the option and both checks, so it keeps its value from one Parse to
  // the next and must outlive `commandLine`.
  int laps = 0;
  std::vector<std::string> checked;
  CommandLine commandLine("Racer", "drives");
  commandLine.AddOptions([&](CLI::App& app) { app.add_option("--laps", laps, "laps to drive"); });
  // A check returns a message to refuse the run and an empty string to let it go on. `checked`
  // records the order in which the checks ran.
  commandLine.AddCheck([&](const AppConfig& config) {
    checked.push_back("first:" + config.scene);
    return laps > 9 ? std::string("--laps: at most 9") : std::string();
  });
  commandLine.AddCheck([&](const AppConfig&) {
    checked.emplace_back("second");
    return std::string(laps == 7 ? "no seven" : "");
  });

  ParseResult ok = Parse({"--laps", "3", "--scene", "Track"}, &commandLine);
  ASSERT_FALSE(ok.exitCode);
  EXPECT_EQ(laps, 3);
  EXPECT_EQ(ok.config.scene, "Track");  // the runner's options are still there
  EXPECT_EQ(ok.config.windowTitle, "Racer");
  EXPECT_EQ(checked, (std::vector<std::string>{"first:Track", "second"}));

  // A check's message ends the run with exit code 2, and later checks do not run.
  checked.clear();
  std::string errors;
  ParseResult refused = Parse({"--laps", "12"}, &commandLine, &errors);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(errors, "--laps: at most 9\n");
  // 12 is over 9, so the first check refuses and "second" is never recorded. The scene is "Title"
  // because no --scene was given.
  EXPECT_EQ(checked, (std::vector<std::string>{"first:Title"}));
  // 7 passes the first check and is refused by the second, with the same exit code.
  EXPECT_EQ(Parse({"--laps", "7"}, &commandLine).exitCode, 2);

  // Checks never see a parse that failed; the runner alone does not know the option.
  checked.clear();
  EXPECT_TRUE(Parse({"--laps", "x"}, &commandLine).exitCode.has_value());
  EXPECT_TRUE(checked.empty());
  EXPECT_TRUE(Parse({"--laps", "3"}).exitCode.has_value());
}

TEST(Device, LanguageComesFromTheLocaleUnlessOverridden) {
  EXPECT_EQ(Device::LanguageFromLocale("ko_KR.UTF-8"), Device::Language::Korean);
  EXPECT_EQ(Device::LanguageFromLocale("en_US.UTF-8"), Device::Language::English);
  EXPECT_EQ(Device::LanguageFromLocale("C"), Device::Language::English);
  // The override is set through a static call, not on an object of this test, so it would carry
  // over into later tests in the process if it were left at Korean.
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
  // 600 frames at 1/60 s each make 10 s of game time, however fast the run was. The tolerance
  // allows for rounding in the sum.
  EXPECT_NEAR(Runner::Report()["gameSeconds"].get<double>(), 10.0, 1e-3);
  EXPECT_EQ(Runner::Report()["scene"], "Title");
}
