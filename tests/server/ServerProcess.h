#pragma once
// Real processes for the service tests: vexo-backend and redis-server started
// on 127.0.0.1 on free ports, stopped by their PID; a raw HTTP exchange for
// requests no well-behaved client sends.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexo::testing {

namespace fs = std::filesystem;

// A fresh folder under the temporary directory, removed when destroyed.
class TempDir {
 public:
  explicit TempDir(const std::string& tag);
  ~TempDir();
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class ChildProcess {
 public:
  // Starts argv[0] (a path) with stdout and stderr appended to `output`.
  ChildProcess(const std::vector<std::string>& argv, const fs::path& output);
  ~ChildProcess();  // SIGKILL if still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // Sends `signal` and waits; returns the exit code (128 + signal when killed by one).
  int Stop(int signal);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A port nobody listens on right now.
int FreePort();
// Waits for a line of `file` containing `needle`; returns it, or "" after `timeout`.
std::string WaitForLine(const fs::path& file, const std::string& needle,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20));
std::string ReadFile(const fs::path& file);

class RedisServer {
 public:
  // Starts redis-server in `dir` (append-only file on when `persistent`, so a restart keeps the data).
  RedisServer(const fs::path& dir, bool persistent = false, int port = 0);
  ~RedisServer();
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  void Stop();
  // Starts again on the same port and folder.
  void Restart();

 private:
  void Start();
  fs::path dir_;
  bool persistent_;
  int port_;
  std::optional<ChildProcess> process_;
};

class BackendServer {
 public:
  // vexo-backend on a free port; `args` adds flags (--redis, --rate-limit, ...).
  // Without --redis the boards go to <dir>/boards.db. `launcher` runs it
  // (for example taskset and its cores).
  BackendServer(const fs::path& dir, std::vector<std::string> args = {}, std::vector<std::string> launcher = {});
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const fs::path& logFile() const { return log_; }
  ChildProcess& process() { return *process_; }

 private:
  fs::path log_;
  int port_ = 0;
  std::optional<ChildProcess> process_;
};

// A connected socket to 127.0.0.1:port (-1 on failure); the caller closes it.
int ConnectLocal(int port);

struct RawAnswer {
  int status = 0;  // 0 when the connection closed without an answer
  std::string text;
};
// Writes `bytes` to 127.0.0.1:port and reads until the peer closes or `timeout`.
RawAnswer RawExchange(int port, const std::string& bytes,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
// A POST with the given body, headers and an optional ticket.
std::string HttpPost(const std::string& path, const std::string& body, const std::string& ticket = "",
                     bool chunked = false);

}  // namespace vexo::testing
