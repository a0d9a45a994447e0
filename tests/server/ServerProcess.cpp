/*
 * Forks a program with its output sent to a file, then holds the caller until the program can be
 * used: Redis is polled with PING over a raw socket, the backend by watching its log for the line
 * that carries its port. A child's exit code is stored once it has been reaped, and later queries
 * and stops read that stored code. The raw exchange takes its bytes as given, so a test can build
 * a request with the POST helper or write its own.
 */
#include "tests/server/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vexo::testing {

int ConnectLocal(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(std::uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TempDir::TempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  // The process id separates test programs running at once, the counter separates folders within
  // one program.
  path_ = fs::temp_directory_path() /
          ("vexo-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which matters in a destructor.
  fs::remove_all(path_, ec);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const fs::path& output) {
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // O_APPEND keeps what an earlier child wrote, so redis.log still holds the first run after a
    // Restart.
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, and the parent sees code 127.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (running()) Stop(SIGKILL);
}

bool ChildProcess::running() {
  // Once status_ is set the child has been reaped and its pid may belong to another process, so it
  // must not be waited for or signalled again.
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

// A child already reaped gets no signal and its stored code is returned. Otherwise this blocks
// until the child ends, so the signal has to be one that ends it; SIGKILL (9) gives 137.
int ChildProcess::Stop(int signal) {
  if (!status_ && pid_ > 0) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return *status_;
}

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is still 0, so the kernel picks a free one and getsockname reads it back.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t length = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  close(fd);
  return ntohs(addr.sin_port);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string WaitForLine(const fs::path& file, const std::string& needle, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // The whole file is read again on each pass; a file not yet created reads as empty, so waiting
    // may begin before the child opens it.
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
      if (line.find(needle) != std::string::npos) return line;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

RedisServer::RedisServer(const fs::path& dir, bool persistent, int port)
    : dir_(dir), persistent_(persistent), port_(port ? port : FreePort()) {
  Start();
}

RedisServer::~RedisServer() { Stop(); }

void RedisServer::Start() {
  // Without daemonizing, the forked pid stays the server's own. Snapshots are off, so the
  // append-only file is the one thing that can carry data over a restart.
  process_.emplace(std::vector<std::string>{"redis-server", "--bind", "127.0.0.1", "--port", std::to_string(port_),
                                            "--daemonize", "no", "--save", "", "--appendonly",
                                            persistent_ ? "yes" : "no", "--appendfsync", "always", "--dir",
                                            dir_.string()},
                   dir_ / "redis.log");
  // Ready once it answers PING.
  for (int i = 0; i < 500; ++i) {
    // QUIT makes the server hang up, which ends the exchange before its 200 ms are over. A refused
    // connection gives empty text and another try.
    if (RawExchange(port_, "PING\r\nQUIT\r\n", std::chrono::milliseconds(200)).text.find("+PONG") !=
        std::string::npos) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("redis-server did not start: " + ReadFile(dir_ / "redis.log"));
}

void RedisServer::Stop() {
  // Waits for the exit, so the port is released before Restart binds it again. Clearing process_
  // makes a second Stop harmless.
  if (process_) process_->Stop(SIGTERM);
  process_.reset();
}

void RedisServer::Restart() {
  Stop();
  Start();
}

BackendServer::BackendServer(const fs::path& dir, std::vector<std::string> args, std::vector<std::string> launcher) {
  static std::atomic<int> counter{0};
  // A log per server keeps WaitForLine from finding the listening line of an earlier server in the
  // same folder.
  log_ = dir / ("backend-" + std::to_string(counter++) + ".log");
  std::vector<std::string> argv{VEXO_BACKEND_EXECUTABLE, "--port", "0", "--log", log_.string()};
  bool redis = false;
  for (const auto& a : args) redis = redis || a == "--redis";
  if (!redis) argv.insert(argv.end(), {"--db", (dir / "boards.db").string()});
  argv.insert(argv.end(), args.begin(), args.end());
  // The launcher goes in front last, so it becomes argv[0] and the backend with its flags becomes
  // its arguments.
  argv.insert(argv.begin(), launcher.begin(), launcher.end());
  process_.emplace(argv, dir / "backend-output.log");
  const std::string line = WaitForLine(log_, "\"listening\"");
  const auto at = line.find("\"port\":");
  // Also taken on a timeout, when line is empty.
  if (at == std::string::npos) {
    throw std::runtime_error("vexo-backend did not start: " + ReadFile(log_) + ReadFile(dir / "backend-output.log"));
  }
  // The key with its quotes and colon is 7 characters; stoi stops at the first non-digit, so
  // "port":40123} gives 40123.
  port_ = std::stoi(line.substr(at + 7));
}

RawAnswer RawExchange(int port, const std::string& bytes, std::chrono::milliseconds timeout) {
  RawAnswer answer;
  int fd = ConnectLocal(port);
  if (fd < 0) return answer;
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test program.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may close early (a refused body)
    sent += size_t(n);
  }
  // One deadline covers all reads, so a peer that trickles bytes can't extend it.
  const auto end = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) break;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.text.append(buffer, size_t(n));
  }
  close(fd);
  // The prefix is 9 characters, so "HTTP/1.1 413" gives 413; a reply such as +PONG leaves status
  // at 0.
  if (answer.text.rfind("HTTP/1.1 ", 0) == 0) answer.status = std::stoi(answer.text.substr(9, 3));
  return answer;
}

std::string HttpPost(const std::string& path, const std::string& body, const std::string& ticket, bool chunked) {
  std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!ticket.empty()) request += "Authorization: Bearer " + ticket + "\r\n";
  // Asks the server to close after answering, so RawExchange ends there and not at its timeout.
  request += "Connection: close\r\n";
  if (!chunked) return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  request += "Transfer-Encoding: chunked\r\n\r\n";
  // 1 KB chunks: no single chunk is over the limit, only their sum.
  for (size_t at = 0; at < body.size(); at += 1024) {
    const std::string piece = body.substr(at, 1024);
    char size[16];
    // Chunk sizes are hexadecimal: a body of 2500 bytes goes out as 400, 400 and 1c4.
    std::snprintf(size, sizeof size, "%zx", piece.size());
    request += std::string(size) + "\r\n" + piece + "\r\n";
  }
  return request + "0\r\n\r\n";
}

}  // namespace vexo::testing
