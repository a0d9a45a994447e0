#pragma once
// Runs a program the way a user does and keeps what it printed: the whole-game
// benchmarks start the vexo executable and read its run report.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  std::string output;  // standard output and error together
  int status = 0;      // as waitpid gives it
  rusage usage{};      // the child's own CPU time and peak memory
};

// Runs argv[0] with the rest as its arguments; throws when it cannot start.
inline ChildRun RunChild(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  ChildRun run;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(n));
  close(fds[0]);
  wait4(pid, &run.status, 0, &run.usage);
  return run;
}

inline bool Succeeded(const ChildRun& run) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

// The last line of `output` that parses as a JSON object (null when none).
inline nlohmann::json LastJsonLine(const std::string& output) {
  nlohmann::json found;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (output[start] == '{') {
      nlohmann::json parsed = nlohmann::json::parse(output.begin() + long(start), output.begin() + long(end), nullptr, false);
      if (!parsed.is_discarded()) found = std::move(parsed);
    }
    start = end + 1;
  }
  return found;
}

}  // namespace bench
