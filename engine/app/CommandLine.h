#pragma once
// The command line: the runner's own options (AppConfig) and those the program
// adds. A program adds its options to CLI11's parser, bound to values it keeps
// itself, and checks that look at the values once the parse succeeded:
//
//   CommandLine commandLine("MyGame", "a short description for --help");
//   commandLine.AddOptions([&](CLI::App& app) { app.add_flag("--cheats", options.cheats, "..."); });
//   commandLine.AddCheck([&](const AppConfig&) { return options.cheats ? "not in this build" : ""; });
//   ParseResult parsed = commandLine.Parse(argc, argv);
//
// Bound values must outlive Parse.
#include <functional>
#include <string>
#include <vector>

#include "engine/app/AppConfig.h"

namespace CLI {
class App;
}

namespace vexo {

class CommandLine {
 public:
  using Options = std::function<void(CLI::App&)>;
  // Returns the message to print (the run then ends with exit code 2), or "".
  using Check = std::function<std::string(const AppConfig&)>;

  // `program` also captions the window; `description` heads --help.
  explicit CommandLine(std::string program = "", std::string description = "");

  // Options are added after the runner's, in the order given.
  void AddOptions(Options options) { options_.push_back(std::move(options)); }
  // Checks run after the runner's own, in order; the first message wins.
  void AddCheck(Check check) { checks_.push_back(std::move(check)); }

  // Parses argv; on --help or an error prints to stdout/stderr and sets the exit code to use.
  ParseResult Parse(int argc, char** argv) const;

 private:
  std::string program_;
  std::string description_;
  std::vector<Options> options_;
  std::vector<Check> checks_;
};

}  // namespace vexo
