/*
 * Turns the leaderboard's store calls into Redis commands on the calling event loop, without
 * blocking it. A store method builds a command, Ask sends it over the thread's Connection, and the
 * reply travels through OnReply to a parser and then to the caller's callback. Link translates
 * hiredis's read and write requests into Asio waits on the socket. The watchdog timer drives both
 * the stall check and the reconnects. A Connection belongs to one thread from Attach to Detach,
 * which is why nothing here takes a lock.
 */
#include "server/AsyncRedisStore.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <memory>
#include <unordered_map>

#include "server/RedisSchema.h"

namespace vexo::backend {

namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// This tick also sets how late the limits are noticed: with a stall of 50 ms, a command sent at 0
// still passes the check at 50 and is dropped at about 55.
constexpr std::chrono::milliseconds kWatchInterval{5};

// hiredis's event hooks on the loop: waits for the socket to be readable or
// writable and hands the event to hiredis. Outlives its context while a wait
// is pending (the waits hold it).
struct Link : std::enable_shared_from_this<Link> {
  Link(net::io_context& io, int fd, redisAsyncContext* c) : descriptor(io, fd), context(c) {}

  // Starts a wait for one direction if hiredis wants it and none is pending. An Asio wait fires
  // once, so the handler arms the next one itself; the reading and writing flags keep a repeated
  // AddRead or AddWrite from stacking a second wait.
  void Arm(bool read) {
    bool& armed = read ? reading : writing;
    if (armed || !(read ? wantRead : wantWrite) || !context) return;
    armed = true;
    descriptor.async_wait(read ? net::posix::stream_descriptor::wait_read : net::posix::stream_descriptor::wait_write,
                          [self = shared_from_this(), read](const boost::system::error_code& ec) {
                            (read ? self->reading : self->writing) = false;
                            // hiredis may have lost interest or freed the context while the wait
                            // was pending, so both are checked again before the context is
                            // touched.
                            if (ec || !self->context || !(read ? self->wantRead : self->wantWrite)) return;
                            if (read) {
                              redisAsyncHandleRead(self->context);
                            } else {
                              redisAsyncHandleWrite(self->context);
                            }
                            self->Arm(read);  // a no-op once the context is gone
                          });
  }

  static Link* Of(void* data) { return static_cast<Link*>(data); }
  static void AddRead(void* data) {
    Of(data)->wantRead = true;
    Of(data)->Arm(true);
  }
  static void DelRead(void* data) { Of(data)->wantRead = false; }
  static void AddWrite(void* data) {
    Of(data)->wantWrite = true;
    Of(data)->Arm(false);
  }
  static void DelWrite(void* data) { Of(data)->wantWrite = false; }
  // hiredis closes the socket itself: the descriptor lets go of it.
  static void Cleanup(void* data) {
    Link* link = Of(data);
    // Cleared first, so a wait handler already queued on the loop finds no context and returns.
    link->context = nullptr;
    link->wantRead = link->wantWrite = false;
    boost::system::error_code ignored;
    link->descriptor.cancel(ignored);
    link->descriptor.release();
  }

  net::posix::stream_descriptor descriptor;
  redisAsyncContext* context;
  bool wantRead = false, wantWrite = false, reading = false, writing = false;
};

}  // namespace

// One loop's connection to Redis and its breaker.
class AsyncRedisStore::Connection {
 public:
  using Done = std::function<void(const redisReply* reply, const std::string& failure)>;

  Connection(net::io_context& io, const std::string& host, int port, AsyncRedisOptions options)
      : io_(io), host_(host), port_(port), options_(options), watchdog_(io) {
    Connect();
    Watch();
  }
  ~Connection() {
    watchdog_.cancel();
    // The callbacks of waiting commands run inside this destructor, so their callers hear of the
    // stop before the connection is gone.
    Drop("the service is stopping");
  }

  // Sends `command`; `done` gets the reply, or nothing and why.
  void Send(const redis::Command& command, Done done) {
    // While Redis is away (and between tries) calls fail without waiting; only
    // the very first connection of the loop lets calls queue behind it.
    if (!context_ || state_ == State::Down || (state_ == State::Connecting && everUp_)) {
      // Here done runs before Send returns, so callers must be ready for an answer within their
      // own call.
      return done(nullptr, failure_);
    }
    Raw(command, std::move(done));
  }

 private:
  enum class State { Down, Connecting, Up };
  struct Pending {
    Connection* connection;
    Done done;
  };

  void Raw(const redis::Command& command, Done done) {
    // hiredis carries this raw pointer until OnReply takes ownership back. For a command it
    // refuses OnReply is not called, so the error branch below frees it.
    auto* pending = new Pending{this, std::move(done)};
    redis::Argv argv(command);
    if (redisAsyncCommandArgv(context_, &Connection::OnReply, pending, argv.count(), argv.values(), argv.lengths()) !=
        REDIS_OK) {
      Done failed = std::move(pending->done);
      delete pending;
      return failed(nullptr, "redis: the connection is closing");
    }
    // The wait that hiredis arms never completes inline, so OnReply cannot run before this entry
    // exists. Entries stay in sending order, which the stall check relies on.
    sent_.push_back(Clock::now());
  }

  void Connect() {
    redisAsyncContext* c = redisAsyncConnect(host_.c_str(), port_);
    // After an immediate failure hiredis may still return a context; it holds the error text and
    // has to be freed once that text is copied.
    if (!c || c->err) {
      failure_ = "redis at " + host_ + ":" + std::to_string(port_) + ": " + (c ? c->errstr : "out of memory");
      if (c) redisAsyncFree(c);
      return Down();
    }
    context_ = c;
    c->data = this;
    link_ = std::make_shared<Link>(io_, c->c.fd, c);
    // The hooks must be set before redisAsyncSetConnectCallback, which asks for a write event at
    // once to learn when the connection is made. hiredis gets a raw pointer, so link_ has to keep
    // the Link alive.
    c->ev.data = link_.get();
    c->ev.addRead = &Link::AddRead;
    c->ev.delRead = &Link::DelRead;
    c->ev.addWrite = &Link::AddWrite;
    c->ev.delWrite = &Link::DelWrite;
    c->ev.cleanup = &Link::Cleanup;
    redisAsyncSetConnectCallback(c, &Connection::OnConnect);
    redisAsyncSetDisconnectCallback(c, &Connection::OnDisconnect);
    state_ = State::Connecting;
    // Redis answering a PING closes the breaker.
    Raw({"PING"}, [this](const redisReply* reply, const std::string&) {
      // The PING is the first command on the connection, and its send time is in sent_ like any
      // other, so an attempt that hangs is ended by the stall check too.
      if (reply && state_ == State::Connecting) {
        state_ = State::Up;
        // Until this is set, Send queues calls behind a connection attempt; afterwards calls fail
        // at once while a reconnect is under way.
        everUp_ = true;
      }
    });
  }

  void Down() {
    state_ = State::Down;
    nextTry_ = Clock::now() + options_.retry;
  }

  // Drops the connection: every command waiting on it fails now.
  void Drop(const std::string& why) {
    // Set before the free, because redisAsyncFree calls OnReply with a null reply for the waiting
    // commands, and OnReply passes failure_ on when hiredis has no error text of its own.
    failure_ = why;
    Down();
    sent_.clear();
    // context_ is emptied before the free, so callbacks running inside it leave sent_ and the
    // breaker alone, and a new Send from one of them fails at once.
    if (redisAsyncContext* c = std::exchange(context_, nullptr)) redisAsyncFree(c);
  }

  void Watch() {
    watchdog_.expires_after(kWatchInterval);
    watchdog_.async_wait([this](const boost::system::error_code& ec) {
      // A cancelled wait returns before touching the connection, which may be destroyed by then.
      if (ec) return;
      const auto now = Clock::now();
      // Redis answers a connection's commands in order, so the oldest entry has waited longest and
      // checking it is enough.
      if (context_ && !sent_.empty() && now - sent_.front() > options_.stall) {
        Drop("redis did not answer within " + std::to_string(options_.stall.count()) + " ms");
      }
      // With a retry of 100 ms, a drop at 55 ms leads to a new attempt on the first tick at or
      // after 155.
      if (state_ == State::Down && !context_ && now >= nextTry_) Connect();
      Watch();
    });
  }

  static Connection* Of(const redisAsyncContext* c) { return static_cast<Connection*>(c->data); }

  static void OnReply(redisAsyncContext* c, void* raw, void* data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    Connection* self = pending->connection;
    if (self->context_ == c && !self->sent_.empty()) self->sent_.pop_front();
    const auto* reply = static_cast<const redisReply*>(raw);
    if (!reply) {
      // A dropped or broken connection: say why.
      return pending->done(nullptr, c->err && c->errstr[0] ? "redis: " + std::string(c->errstr) : self->failure_);
    }
    // An error reply becomes a failure here, so the parsers do not receive one as their reply.
    if (reply->type == REDIS_REPLY_ERROR) return pending->done(nullptr, "redis: " + std::string(reply->str, reply->len));
    // hiredis frees the reply when this callback returns, so done must copy what it needs before
    // then.
    pending->done(reply, {});
  }

  // hiredis frees the context after either of these.
  static void OnConnect(const redisAsyncContext* c, int status) {
    if (status == REDIS_OK) return;
    Connection* self = Of(c);
    self->failure_ = "redis at " + self->host_ + ":" + std::to_string(self->port_) + ": " + c->errstr;
    if (self->context_ == c) {
      self->context_ = nullptr;
      self->sent_.clear();
      self->Down();
    }
  }
  static void OnDisconnect(const redisAsyncContext* c, int status) {
    Connection* self = Of(c);
    // A clean disconnect, such as the one Drop causes, keeps the reason stored earlier.
    if (status != REDIS_OK) self->failure_ = "redis: " + std::string(c->errstr[0] ? c->errstr : "connection lost");
    if (self->context_ == c) {
      self->context_ = nullptr;
      self->sent_.clear();
      self->Down();
    }
  }

  net::io_context& io_;
  std::string host_;
  int port_;
  AsyncRedisOptions options_;
  net::steady_timer watchdog_;
  redisAsyncContext* context_ = nullptr;
  std::shared_ptr<Link> link_;
  State state_ = State::Down;
  bool everUp_ = false;
  std::deque<Clock::time_point> sent_;  // when each waiting command went out, oldest first
  Clock::time_point nextTry_{};
  std::string failure_ = "redis is unavailable";
};

namespace {

// Each loop thread's connections, by store.
thread_local std::unordered_map<const AsyncRedisStore*, std::unique_ptr<AsyncRedisStore::Connection>> tConnections;

// Sends `command` on this thread's connection and hands `done` the parsed reply.
template <typename T, typename Parse>
void Ask(AsyncRedisStore::Connection* connection, const redis::Command& command, StoreCallback<T> done, Parse parse) {
  if (!connection) return done({std::nullopt, "redis: called from a thread without an event loop"});
  connection->Send(command, [done = std::move(done), parse = std::move(parse)](const redisReply* reply,
                                                                               const std::string& failure) {
    StoreAnswer<T> answer;
    if (!reply) {
      answer.failure = failure;
    } else {
      // A StoreUnavailable from the parser becomes the answer's failure instead of unwinding
      // through hiredis, which made this call.
      try {
        answer.value = parse(reply);
      } catch (const StoreUnavailable& e) {
        answer.failure = e.what();
      }
    }
    done(std::move(answer));
  });
}

}  // namespace

AsyncRedisStore::AsyncRedisStore(const std::string& address, AsyncRedisOptions options) : options_(options) {
  redis::ParseAddress(address, host_, port_);
}

// Erases the calling thread's connection only, so the other loops must have run Detach on their
// own threads before this.
AsyncRedisStore::~AsyncRedisStore() { tConnections.erase(this); }

void AsyncRedisStore::Attach(net::io_context& loop) {
  // Must run on the loop's own thread, since the map is thread_local. A second Attach there
  // replaces the connection and fails whatever was waiting on it.
  tConnections[this] = std::make_unique<Connection>(loop, host_, port_, options_);
}

void AsyncRedisStore::Detach() { tConnections.erase(this); }

AsyncRedisStore::Connection* AsyncRedisStore::Here() const {
  auto it = tConnections.find(this);
  return it == tConnections.end() ? nullptr : it->second.get();
}

void AsyncRedisStore::FindOrCreatePlayer(const std::string& credentialDigest, const std::string& newPlayerId,
                                         bool create, StoreCallback<std::optional<StoredPlayer>> done) {
  Ask(Here(), redis::FindOrCreatePlayer(credentialDigest, newPlayerId, create), std::move(done),
      [](const redisReply* r) { return redis::ParseFindOrCreatePlayer(r); });
}

void AsyncRedisStore::SetDisplayName(const std::string& playerId, const std::string& name, StoreCallback<bool> done) {
  Ask(Here(), redis::SetDisplayName(playerId, name), std::move(done),
      [](const redisReply* r) { return redis::ParseSetDisplayName(r); });
}

void AsyncRedisStore::PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                                std::int64_t lifetimeMs, StoreCallback<bool> done) {
  // The reply's content is not looked at: one that is not an error counts as success.
  Ask(Here(), redis::PutTicket(ticketDigest, playerId, nowMs, lifetimeMs), std::move(done),
      [](const redisReply*) { return true; });
}

void AsyncRedisStore::PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs,
                                     StoreCallback<std::optional<std::string>> done) {
  Ask(Here(), redis::PlayerOfTicket(ticketDigest), std::move(done),
      [nowMs](const redisReply* r) { return redis::ParsePlayerOfTicket(r, nowMs); });
}

void AsyncRedisStore::SubmitBest(const std::string& board, const std::string& playerId, int value,
                                 StoreCallback<bool> done) {
  Ask(Here(), redis::SubmitBest(board, playerId, value), std::move(done), [](const redisReply*) { return true; });
}

void AsyncRedisStore::Top(const std::string& board, int start, int count,
                          StoreCallback<std::vector<LeaderboardRow>> done) {
  Ask(Here(), redis::Top(board, start, count), std::move(done),
      [start](const redisReply* r) { return redis::ParseTop(r, start); });
}

}  // namespace vexo::backend
