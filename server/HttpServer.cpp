/*
 * Serves HTTP/1.1 on several single-threaded event loops, passing POST requests to the leaderboard
 * service and board pages to the web board. Loop 0 accepts connections, deals them out to the
 * loops in turn, and runs the periodic tick for refusal logs and ticket sweeps. A Session then
 * stays on its loop and cycles through header, body, answer and write until the connection closes.
 * Sessions share only the server's Impl, where the connection counts are guarded by a mutex.
 * Listen, Attach and ServeBoards belong before Run, which blocks until Stop.
 */
#include "server/HttpServer.h"

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sched.h>

#include "game/services/protocol/LeaderboardService.h"
#include "server/EventLoops.h"
#include "server/ServerLog.h"
#include "server/WebBoard.h"

namespace vexo::backend {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {
constexpr std::uint32_t kHeaderLimit = 8 * 1024;

// Counts the cores this process may run on, not those of the machine: pinned to 4 of 16 cores, it
// gives 4. The fallback can report 0 when the number is unknown, hence the floor of one.
int CoresOfThisProcess() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

// One thread runs each io_context, so the handlers of a session never overlap and need no strand.
// The work guard keeps run() from returning while a loop is idle; only stop() ends it.
struct Loop {
  net::io_context io{1};
  net::executor_work_guard<net::io_context::executor_type> work = net::make_work_guard(io);
};

std::vector<std::unique_ptr<Loop>> MakeLoops(int threads) {
  std::vector<std::unique_ptr<Loop>> loops;
  for (int i = 0; i < (threads > 0 ? threads : CoresOfThisProcess()); ++i) loops.push_back(std::make_unique<Loop>());
  return loops;
}
}  // namespace

// Holds the service and the log by reference, so both must outlive the server. The order of the
// members matters, as they are destroyed from the last to the first.
struct HttpServer::Impl {
  Impl(LeaderboardService& s, ServerLog& l, HttpServerOptions o) : service(s), log(l), options(std::move(o)) {}
  void RunLoop(std::size_t index);
  void Accept();
  // Counts a connection of `address` in; false (nothing counted) past a cap.
  bool Admit(const std::string& address);
  void Leave(const std::string& address);
  void Tick();
  void LogRefusals();

  LeaderboardService& service;
  ServerLog& log;
  HttpServerOptions options;
  // Before io: sessions still queued in io count themselves down when io is destroyed.
  std::mutex connectionsMutex;
  // Guarded by connectionsMutex together with perAddress, since sessions end on different loops.
  int connections = 0;
  std::unordered_map<std::string, int> perAddress;
  std::atomic<long> refusedOverCap{0}, refusedOverAddressCap{0};
  Clock::time_point nextSweep = Clock::now();
  std::vector<LoopAttached*> attached;
  // While this is null, board paths are treated like other requests.
  const WebBoard* web = nullptr;
  // After the counters: sessions still queued in a loop leave when it is destroyed.
  std::vector<std::unique_ptr<Loop>> loops = MakeLoops(options.threads);
  std::size_t nextLoop = 0;  // the acceptor's loop only
  // The acceptor and the ticker both live on loop 0, so their handlers do not run at the same
  // time.
  tcp::acceptor acceptor{loops.front()->io};
  net::steady_timer ticker{loops.front()->io};
};

namespace {

// One connection, kept alive by the handler of whatever operation is pending. When no handler
// holds it any more it is destroyed, and the destructor gives its place in the counts back.
class Session : public std::enable_shared_from_this<Session> {
 public:
  // `remote` was admitted (HttpServer::Impl::Admit) and is let go when the session ends.
  Session(tcp::socket socket, HttpServer::Impl& server, std::string remote)
      : stream_(std::move(socket)), server_(server), remote_(std::move(remote)) {}
  ~Session() { server_.Leave(remote_); }

  void Start() {
    // Start is called on loop 0, while the socket may belong to another loop; dispatch moves the
    // first read to the socket's own thread.
    net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::ReadHeader, shared_from_this()));
  }

 private:
  void ReadHeader() {
    // A parser handles one message, so each request gets a new one. buffer_ is kept, because it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(kMaxBodyBytes);
    // The first header has to arrive within headerTimeout; later ones get idleTimeout, which also
    // covers the quiet time between requests.
    stream_.expires_after(first_ ? server_.options.headerTimeout : server_.options.idleTimeout);
    first_ = false;
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
  }

  void OnHeader(beast::error_code ec, std::size_t) {
    if (ec) return Fail(ec);
    // Timing starts once the header is in, so the logged milliseconds leave out the wait for a
    // request.
    started_ = Clock::now();
    // This deadline is not renewed before the answer is sent, so it covers reading the body and
    // writing the answer as well.
    stream_.expires_after(server_.options.bodyTimeout);
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::OnBody, shared_from_this()));
  }

  void OnBody(beast::error_code ec, std::size_t) {
    if (ec) return Fail(ec);
    const auto& request = parser_->get();
    // Copied because the log line needs the path later, when the handlers no longer have the
    // request at hand.
    const std::string path(request.target());
    RequestOutcome outcome;
    WireResponse response;
    if (server_.web && WebBoard::Serves(path)) {
      if (request.method() != http::verb::get) {
        WebAnswer refused;
        refused.status = 405;
        refused.contentType = "text/plain; charset=utf-8";
        refused.cacheControl = "no-store";
        refused.body = "the board pages are read with GET\n";
        return ReplyPage(std::move(refused), request.keep_alive(), path);
      }
      auto language = request.find(http::field::accept_language);
      server_.web->Get(path, language == request.end() ? std::string_view() : std::string_view(language->value()),
                       [self = shared_from_this(), path, keepAlive = request.keep_alive()](WebAnswer answer) {
                         self->ReplyPage(std::move(answer), keepAlive, path);
                       });
      return;
    }
    if (request.method() != http::verb::post) {
      outcome.errorCode = kMethodNotAllowed;
      response = LeaderboardService::Error(405, kMethodNotAllowed, "requests are POSTed");
    } else {
      // The answer comes on this loop: at once, or when the store has answered.
      server_.service.Handle(WireRequest{path, request.body(), TicketOf(request), remote_},
                             [self = shared_from_this(), path, keepAlive = request.keep_alive()](
                                 WireResponse answer, const RequestOutcome& done) {
                               self->Reply(std::move(answer), keepAlive, path, done);
                             });
      return;
    }
    Reply(std::move(response), request.keep_alive(), path, outcome);
  }

  // Gives the text after the prefix, or an empty string. The prefix has 7 characters and its case
  // counts: "Bearer abc" gives "abc", while "Bearer " alone and "bearer abc" give nothing.
  static std::string TicketOf(const http::request<http::string_body>& request) {
    auto it = request.find(http::field::authorization);
    if (it == request.end()) return {};
    const beast::string_view value = it->value();
    constexpr beast::string_view kBearer = "Bearer ";
    if (value.size() <= kBearer.size() || value.substr(0, kBearer.size()) != kBearer) return {};
    return std::string(value.substr(kBearer.size()));
  }

  // Sorts read errors into three groups: limits exceeded and malformed requests get an answer and
  // then a close, while timeouts and ordinary disconnects just close.
  void Fail(beast::error_code ec) {
    if (ec == http::error::body_limit || ec == http::error::header_limit) {
      // Whatever was sent is left unread: answer and close.
      if (started_ == Clock::time_point{}) started_ = Clock::now();
      // The target can be used only once the whole header is parsed; before that the path is
      // logged as empty.
      const std::string path = parser_->is_header_done() ? std::string(parser_->get().target()) : std::string();
      RequestOutcome outcome;
      outcome.errorCode = ec == http::error::body_limit ? kBodyTooLarge : kInvalidRequest;
      Reply(ec == http::error::body_limit ? LeaderboardService::Error(413, kBodyTooLarge, "request body over 16 KB")
                                          : LeaderboardService::Error(431, kInvalidRequest, "request header too large"),
            false, path, outcome);
      return;
    }
    // The stream has already closed the socket on a timeout, so no answer can be sent. An idle
    // keep-alive connection that reaches idleTimeout ends here too.
    if (ec == beast::error::timeout) {
      server_.log.Note("info", "timeout", "a connection was closed for reading too slowly");
    } else if (ec != http::error::end_of_stream && ec != net::error::eof && ec != net::error::connection_reset &&
               ec != net::error::operation_aborted) {
      // A malformed request: say so, then close.
      RequestOutcome outcome;
      outcome.errorCode = kInvalidRequest;
      outcome.detail = ec.message();
      // An error in the header comes before OnHeader has set the start time; without this the
      // logged duration would count from the clock's epoch.
      if (started_ == Clock::time_point{}) started_ = Clock::now();
      Reply(LeaderboardService::Error(400, kInvalidRequest, "malformed HTTP request"), false, "", outcome);
      return;
    }
    Close();
  }

  void Reply(WireResponse response, bool keepAlive, const std::string& path, const RequestOutcome& outcome) {
    // Shared so that the message outlives this call: async_write reads from it until its handler
    // has run. The 11 stands for HTTP/1.1.
    auto message = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status), 11);
    message->set(http::field::server, "vexo-backend");
    message->set(http::field::content_type, "application/json");
    message->keep_alive(keepAlive);
    message->body() = std::move(response.body);
    // Sets Content-Length from the body, so it has to come after the body is in place.
    message->prepare_payload();
    Send(std::move(message), keepAlive, path, response.status, outcome);
  }

  // A board page (or its picture or style): read-only, cached for a while,
  // and never allowed to run a script.
  void ReplyPage(WebAnswer answer, bool keepAlive, const std::string& path) {
    auto message = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(answer.status), 11);
    message->set(http::field::server, "vexo-backend");
    message->set(http::field::content_type, answer.contentType);
    message->set(http::field::cache_control, answer.cacheControl);
    message->set("Content-Security-Policy", WebBoard::kSecurityPolicy);
    message->set("X-Content-Type-Options", "nosniff");
    message->set("Referrer-Policy", "no-referrer");
    if (answer.status == 405) message->set(http::field::allow, "GET");
    if (!answer.language.empty()) {
      message->set(http::field::content_language, answer.language);
      // Tells caches to keep a separate copy for each language asked for.
      message->set(http::field::vary, "Accept-Language");
    }
    message->keep_alive(keepAlive);
    message->body() = std::move(answer.body);
    message->prepare_payload();
    RequestOutcome outcome;
    // The log knows two codes for pages: a 405 becomes kMethodNotAllowed, and another status from
    // 400 up, such as 404, becomes kInvalidRequest.
    if (answer.status >= 400) outcome.errorCode = answer.status == 405 ? kMethodNotAllowed : kInvalidRequest;
    Send(std::move(message), keepAlive, path, answer.status, outcome);
  }

  void Send(std::shared_ptr<http::response<http::string_body>> message, bool keepAlive, const std::string& path,
            int status, const RequestOutcome& outcome) {
    RequestLine line;
    line.path = path;
    line.remote = remote_;
    line.status = status;
    line.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    line.playerId = outcome.playerId;
    line.errorCode = outcome.errorCode;
    line.detail = outcome.detail;
    // Logged before the write, so the line appears even if the client has gone; its time does not
    // include sending.
    server_.log.Request(line);
    // Reset so that Fail can tell whether the next request got past its header.
    started_ = {};

    http::async_write(stream_, *message,
                      [self = shared_from_this(), message, keepAlive](beast::error_code ec, std::size_t) {
                        if (ec || !keepAlive) return self->Close();
                        // The next request is read only after this answer is written, so pipelined
                        // requests wait in buffer_ and are answered in order.
                        self->ReadHeader();
                      });
  }

  void Close() {
    beast::error_code ignored;
    // Errors are ignored because the peer may have closed the connection already.
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string remote_;
  Clock::time_point started_{};
  bool first_ = true;
};

}  // namespace

// Keeps one accept pending and starts the next from its handler. The loop is picked before the
// connection arrives, so with three loops the accepts go to 0, 1, 2, 0, and a refused connection
// uses up its turn as well.
void HttpServer::Impl::Accept() {
  // Each connection lives on one loop, the loops taken in turn.
  net::io_context& target = loops[nextLoop++ % loops.size()]->io;
  acceptor.async_accept(target, [this](beast::error_code ec, tcp::socket socket) {
    // Stop closes the acceptor, which completes the pending accept; returning here ends the chain.
    if (!acceptor.is_open()) return;
    if (!ec) {
      beast::error_code ignored;
      auto endpoint = socket.remote_endpoint(ignored);
      // A peer that has already gone has no address; it is counted under the empty string, and
      // Leave uses the same key.
      std::string remote = ignored ? std::string() : endpoint.address().to_string();
      if (Admit(remote)) {
        std::make_shared<Session>(std::move(socket), *this, std::move(remote))->Start();
      } else {
        socket.close(ignored);
      }
    }
    Accept();
  });
}

// The total cap is tested first, so a connection over both caps is counted as refused once, under
// the total. A true result must be matched by one Leave, which the session's destructor makes.
bool HttpServer::Impl::Admit(const std::string& address) {
  std::lock_guard lock(connectionsMutex);
  if (connections >= options.maxConnections) {
    ++refusedOverCap;
    return false;
  }
  int& mine = perAddress[address];
  if (mine >= options.maxConnectionsPerAddress) {
    ++refusedOverAddressCap;
    return false;
  }
  ++mine;
  ++connections;
  return true;
}

void HttpServer::Impl::Leave(const std::string& address) {
  std::lock_guard lock(connectionsMutex);
  --connections;
  auto it = perAddress.find(address);
  // Erasing at zero keeps the map to addresses that have connections open, so it does not grow
  // with each address ever seen.
  if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
}

// One line per interval for all the connections refused in it, however many.
void HttpServer::Impl::LogRefusals() {
  // Reading and resetting in one atomic step loses no refusal that is counted at the same moment.
  const long overCap = refusedOverCap.exchange(0), overAddress = refusedOverAddressCap.exchange(0);
  if (overCap > 0) {
    log.Note("warning", "connection-cap",
             std::to_string(overCap) + " connections closed at once: " + std::to_string(options.maxConnections) +
                 " connections were open");
  }
  if (overAddress > 0) {
    log.Note("warning", "address-connection-cap",
             std::to_string(overAddress) + " connections closed at once: their address had " +
                 std::to_string(options.maxConnectionsPerAddress) + " open");
  }
}

void HttpServer::Impl::Tick() {
  // One timer serves both intervals by ticking at the shorter. With 10 s for refusals and 60 s for
  // sweeps, it ticks every 10 s and about every sixth tick sweeps.
  const auto step = std::min(options.refusalLogInterval, options.sweepInterval);
  ticker.expires_after(step);
  ticker.async_wait([this](beast::error_code ec) {
    if (ec) return;
    LogRefusals();
    if (Clock::now() >= nextSweep) {
      // Moved on before the sweep, so a failing one is tried again after a full interval and not
      // on the next tick.
      nextSweep = Clock::now() + options.sweepInterval;
      // An exception leaving this handler would escape io.run() and end loop 0, so a failed sweep
      // is only logged.
      try {
        if (const std::size_t swept = service.SweepExpiredTickets()) {
          log.Note("info", "tickets-swept", std::to_string(swept) + " expired tickets dropped");
        }
      } catch (const std::exception& e) {
        log.Note("warning", "tickets-swept", std::string("expired tickets stay until the next sweep: ") + e.what());
      }
    }
    Tick();
  });
}

HttpServer::HttpServer(LeaderboardService& service, ServerLog& log, HttpServerOptions options)
    : impl_(std::make_unique<Impl>(service, log, std::move(options))) {}

// Defined here because the unique_ptr needs the complete Impl to destroy it.
HttpServer::~HttpServer() = default;

// Opens, binds and listens, and throws if a step fails. The port returned is the one really bound,
// which matters when the option is 0 and the system picks one.
std::uint16_t HttpServer::Listen() {
  tcp::endpoint endpoint(net::ip::make_address(impl_->options.address), impl_->options.port);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(net::socket_base::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen(net::socket_base::max_listen_connections);
  return impl_->acceptor.local_endpoint().port();
}

// Only the address is kept, so the part must outlive the server's run. The loops read this list
// without a lock, so it must be complete before Run.
void HttpServer::Attach(LoopAttached& part) { impl_->attached.push_back(&part); }

void HttpServer::ServeBoards(const WebBoard& board) { impl_->web = &board; }

int HttpServer::loops() const { return int(impl_->loops.size()); }

// Attach comes before io.run(), so the first handler already finds its per-loop state; Detach
// follows on the same thread once the loop has stopped.
void HttpServer::Impl::RunLoop(std::size_t index) {
  net::io_context& io = loops[index]->io;
  for (LoopAttached* part : attached) part->Attach(io);
  io.run();
  for (LoopAttached* part : attached) part->Detach();
}

void HttpServer::Run(bool handleSignals) {
  std::optional<net::signal_set> signals;
  if (handleSignals) {
    signals.emplace(impl_->loops.front()->io, SIGINT, SIGTERM);
    signals->async_wait([this](beast::error_code ec, int signal) {
      if (ec) return;
      impl_->log.Note("info", "stopping", signal == SIGTERM ? "SIGTERM" : "SIGINT");
      Stop();
    });
  }
  // These calls only queue work on loop 0; nothing is handled until RunLoop(0) below.
  impl_->Accept();
  impl_->nextSweep = Clock::now() + impl_->options.sweepInterval;
  impl_->Tick();
  std::vector<std::thread> threads;
  // Loop 0 uses the calling thread, so four loops start three threads.
  for (std::size_t i = 1; i < impl_->loops.size(); ++i) threads.emplace_back([this, i] { impl_->RunLoop(i); });
  impl_->RunLoop(0);
  for (auto& thread : threads) thread.join();
}

void HttpServer::Stop() {
  // Posted to loop 0 because the acceptor and the ticker belong to it, which lets Stop be called
  // from another thread.
  net::post(impl_->loops.front()->io, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->ticker.cancel();
    // Refusals since the last tick would go unreported otherwise, as the ticker does not fire
    // again.
    impl_->LogRefusals();
    // stop() may be called across threads. It does not finish open requests: their handlers stay
    // in the loops and are destroyed with them.
    for (auto& loop : impl_->loops) loop->io.stop();
  });
}

}  // namespace vexo::backend
