#pragma once
// vexo-backend's HTTP front: Boost.Beast on Asio, one event loop per thread
// (one thread per core by default), keep-alive connections handed to the
// loops in turn; a request waiting for the store holds no thread. Bodies over 16 KB are refused (chunked ones too), slow headers
// and bodies time out, connections past the cap (in all, or of one address)
// are closed at once and counted in one log line every `refusalLogInterval`.
// A timer drops expired tickets every `sweepInterval`.
// Beast stays inside HttpServer.cpp: this header is all other code sees.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vexo::backend {

class LeaderboardService;
class LoopAttached;
class ServerLog;
class WebBoard;

struct HttpServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;  // 0 takes a free port (see Listen)
  int threads = 0;  // event loops; 0: one per core this process may run on
  int maxConnections = 1024;
  int maxConnectionsPerAddress = 64;
  std::chrono::milliseconds refusalLogInterval{10000};
  std::chrono::milliseconds sweepInterval{60000};
  std::chrono::milliseconds headerTimeout{5000};  // the first request's header
  std::chrono::milliseconds bodyTimeout{10000};   // header end to body end
  std::chrono::milliseconds idleTimeout{30000};   // between requests on a kept connection
};

class HttpServer {
 public:
  HttpServer(LeaderboardService& service, ServerLog& log, HttpServerOptions options);
  ~HttpServer();

  // Binds and listens; returns the port. Throws std::system_error.
  std::uint16_t Listen();
  // `part` joins every loop (Attach/Detach on its thread); before Run.
  void Attach(LoopAttached& part);
  int loops() const;
  // Answers GETs of the board pages (see WebBoard) from `board`; before Run.
  void ServeBoards(const WebBoard& board);
  // Serves until Stop() (or SIGTERM/SIGINT when `handleSignals`); returns once every thread ended.
  void Run(bool handleSignals);
  // Stops accepting and ends the run; any thread.
  void Stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexo::backend
