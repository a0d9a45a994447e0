#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <utility>

#include "engine/app/CommandLine.h"

namespace vexo {

namespace {
constexpr double kMostSeconds = 1e6;  // about eleven and a half days of game time
// The checks return the message CLI11 prints after the option's name.
const CLI::Validator kWholeFrames(
    [](std::string& value) -> std::string {
      const bool digits = !value.empty() && value.size() <= 18 && value.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || std::stoll(value) <= 0) return "the value must be a whole number of frames (1 or more), got '" + value + "'";
      return "";
    },
    "FRAMES");
const CLI::Validator kPositiveSeconds(
    [](std::string& value) -> std::string {
      double seconds = 0;
      size_t used = 0;
      try {
        seconds = std::stod(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != value.size() || !std::isfinite(seconds) || seconds <= 0) {
        return "the value must be a positive number of seconds, got '" + value + "'";
      }
      // Game time adds up frame by frame; far beyond this a frame no longer moves it.
      if (seconds > kMostSeconds) {
        return "the value must be at most " + std::to_string(std::int64_t(kMostSeconds)) + " seconds, got '" + value + "'";
      }
      return "";
    },
    "SECONDS");
// A seed is a whole number that fits the random source's 64 bits.
const CLI::Validator kSeed(
    [](std::string& value) -> std::string {
      const bool digits = !value.empty() && value.size() <= 20 && value.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || (value.size() == 20 && value > "18446744073709551615")) {
        return "the seed must be a whole number from 0 to 18446744073709551615, got '" + value + "'";
      }
      return "";
    },
    "SEED");
// The state file is written after every frame, and a script waits on it: a
// folder it cannot be written in is refused before the run, not left to a
// run that writes nothing. (A recording that cannot be created stops the
// start by itself; a screenshot may go in the save folder the run creates.)
const CLI::Validator kWritableFile(
    [](std::string& value) -> std::string {
      if (value.empty()) return "the file name must not be empty";
      std::error_code ec;
      const std::filesystem::path file(value);
      if (std::filesystem::is_directory(file, ec)) return "'" + value + "' is a folder, not a file";
      const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
      if (!std::filesystem::is_directory(folder, ec)) return "the folder '" + folder.string() + "' does not exist";
      if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder '" + folder.string() + "' cannot be written";
      return "";
    },
    "FILE");
const CLI::Validator kNotEmpty(
    [](std::string& value) -> std::string { return value.empty() ? "the folder must not be empty" : ""; }, "DIR");
}  // namespace

CommandLine::CommandLine(std::string program, std::string description)
    : program_(std::move(program)), description_(std::move(description)) {}

ParseResult CommandLine::Parse(int argc, char** argv) const {
  ParseResult result;
  AppConfig& c = result.config;
  c.windowTitle = program_;
  CLI::App app{program_.empty() || description_.empty() ? program_ + description_ : program_ + " - " + description_};
  app.add_flag("--headless", c.headless, "no window, no GL, no sound device");
  app.add_option("--scene", c.scene, "start in this scene instead of the title scene");
  auto* frames = app.add_option("--frames", c.frames, "stop after N frames")->check(kWholeFrames);
  auto* seconds = app.add_option("--seconds", c.seconds, "stop after S seconds of game time")->check(kPositiveSeconds);
  frames->excludes(seconds);
  app.add_option("--input", c.inputFile, "replay a recorded input file")->check(CLI::ExistingFile);
  app.add_option("--record", c.recordFile, "record every frame's input to a file");
  app.add_option("--save-dir", c.saveDir, "where the save database lives")->check(kNotEmpty);
  app.add_option("--lang", c.lang, "override the device language")->check(CLI::IsMember({"ko", "en"}));
  app.add_option("--screenshot", c.screenshot, "write the last frame as PNG");
  auto* minimap = app.add_option("--minimap", c.minimap, "write a picture of the scene seen from above as PNG");
  minimap->excludes(app.get_option("--screenshot"));
  app.add_option("--report", c.report, "print a summary of the run at exit")->check(CLI::IsMember({"json"}));
  app.add_flag("--fixed-step", c.fixedStep, "window mode: 1/60 s of game time per frame, as headless runs");
  app.add_option("--state-file", c.stateFile, "rewrite FILE after every frame with the run's state (JSON)")
      ->check(kWritableFile);
  app.add_flag("--validate-assets", c.validateAssets, "load every asset and report broken references");
  app.add_option("--assets", c.assetsDir, "assets folder (default: ./assets or $VEXO_ASSETS)");
  app.add_option("--seed", c.seed, "seed of the world's random source")->check(kSeed);
  app.add_option("--width", c.width, "window width")->check(CLI::Range(320, 7680));
  app.add_option("--height", c.height, "window height")->check(CLI::Range(240, 4320));
  app.add_flag("--fullscreen", c.fullscreen, "start in full screen");
  app.add_flag("--no-anti-aliasing", c.noAntiAliasing, "draw the picture without smoothing its edges");
  for (const Options& add : options_) add(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    result.exitCode = app.exit(e);
  }
  if (!result.exitCode && !c.minimap.empty()) {
    if (c.headless) {
      std::cerr << "--minimap needs a window (no GL with --headless)\n";
      result.exitCode = 2;
    }
    c.screenshot = c.minimap;
    if (!c.frames && !c.seconds) c.frames = 5;  // the scene has come up and been drawn from above
  }
  for (const Check& check : checks_) {
    if (result.exitCode) break;
    if (const std::string message = check(c); !message.empty()) {
      std::cerr << message << "\n";
      result.exitCode = 2;
    }
  }
  return result;
}

ParseResult ParseCommandLine(int argc, char** argv) { return CommandLine().Parse(argc, argv); }

}  // namespace vexo
