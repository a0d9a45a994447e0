/*
 * Runs each store operation as one blocking Redis command on a connection borrowed from a pool. A
 * method builds its command, mostly with the RedisSchema functions, sends it through a Connection
 * and passes the raw reply to the matching Parse function. The pool is a list guarded by a mutex
 * that is held only to take or return a connection, not during network traffic, so callers on
 * several threads wait for Redis independently. A missing answer or an error reply becomes
 * StoreUnavailable and takes its connection out of use.
 */
#include "server/RedisLeaderboardStore.h"

#include <hiredis/hiredis.h>

#include <memory>
#include <stdexcept>

#include "server/RedisSchema.h"

namespace vexo::backend {

namespace {

// Bounds the connections kept for reuse, not those in use: 70 simultaneous callers open 70, and
// Release closes what no longer fits.
constexpr std::size_t kMaxIdleConnections = 64;

struct ReplyDeleter {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

}  // namespace

// One borrowed connection; a connection that failed is closed instead of returned.
class RedisLeaderboardStore::Connection {
 public:
  explicit Connection(RedisLeaderboardStore& store) : store_(store), context_(store.Acquire()) {}
  ~Connection() {
    if (broken_) {
      redisFree(context_);
    } else {
      store_.Release(context_);
    }
  }

  // A command with binary-safe arguments.
  Reply Command(const std::vector<std::string>& args) {
    redis::Argv argv(args);
    auto* raw = static_cast<redisReply*>(redisCommandArgv(context_, argv.count(), argv.values(), argv.lengths()));
    return Check(raw, args.front());
  }

 private:
  Reply Check(redisReply* raw, const std::string& what) {
    // Null means the exchange itself failed, for example by a timeout; hiredis cannot reuse a
    // context after that.
    if (!raw) Fail(what);
    // Ownership is taken before the type is looked at, so the throw below still frees the reply.
    Reply reply(raw);
    if (reply->type == REDIS_REPLY_ERROR) {
      // Not reused: replies still queued behind this one would reach the next borrower.
      broken_ = true;
      throw StoreUnavailable("redis " + what + ": " + std::string(reply->str, reply->len));
    }
    return reply;
  }
  [[noreturn]] void Fail(const std::string& what) {
    broken_ = true;
    throw StoreUnavailable("redis " + what + ": " + (context_->errstr[0] ? context_->errstr : "no answer"));
  }

  RedisLeaderboardStore& store_;
  redisContext* context_;
  bool broken_ = false;
};

RedisLeaderboardStore::RedisLeaderboardStore(const std::string& address, std::chrono::milliseconds timeout)
    : timeout_(timeout) {
  redis::ParseAddress(address, host_, port_);
}

RedisLeaderboardStore::~RedisLeaderboardStore() {
  for (redisContext* context : idle_) redisFree(context);
}

redisContext* RedisLeaderboardStore::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      // The connection returned last is taken first.
      redisContext* context = idle_.back();
      idle_.pop_back();
      return context;
    }
  }
  // Splits milliseconds into seconds and microseconds: 1500 gives 1 and 500000.
  timeval tv{long(timeout_.count() / 1000), long((timeout_.count() % 1000) * 1000)};
  redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, tv);
  if (!context || context->err) {
    // The text is copied before redisFree, which releases the context holding it and accepts null.
    const std::string why = context ? context->errstr : "out of memory";
    redisFree(context);
    throw StoreUnavailable("redis at " + host_ + ":" + std::to_string(port_) + ": " + why);
  }
  // The connect timeout does not cover later commands; without this call a stalled server would
  // block a borrower indefinitely.
  redisSetTimeout(context, tv);
  return context;
}

void RedisLeaderboardStore::Release(redisContext* context) {
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdleConnections) {
    idle_.push_back(context);
  } else {
    redisFree(context);
  }
}

std::optional<StoredPlayer> RedisLeaderboardStore::FindOrCreatePlayer(const std::string& credentialDigest,
                                                                      const std::string& newPlayerId, bool create) {
  Connection redis(*this);
  // The temporary Reply lives until the end of the full expression, so the raw pointer stays valid
  // while the Parse function copies from it.
  return redis::ParseFindOrCreatePlayer(redis.Command(redis::FindOrCreatePlayer(credentialDigest, newPlayerId, create)).get());
}

std::optional<std::string> RedisLeaderboardStore::DisplayNameOf(const std::string& playerId) {
  Connection redis(*this);
  Reply reply = redis.Command({"HGET", "vexo:player:" + playerId, "name"});
  // A missing player and a player without a name both come back as nil, and both give nullopt.
  if (reply->type != REDIS_REPLY_STRING) return std::nullopt;
  return std::string(reply->str, reply->len);
}

bool RedisLeaderboardStore::SetDisplayName(const std::string& playerId, const std::string& name) {
  Connection redis(*this);
  return redis::ParseSetDisplayName(redis.Command(redis::SetDisplayName(playerId, name)).get());
}

void RedisLeaderboardStore::PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                                      std::int64_t lifetimeMs) {
  Connection redis(*this);
  redis.Command(redis::PutTicket(ticketDigest, playerId, nowMs, lifetimeMs));
}

std::optional<std::string> RedisLeaderboardStore::PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs) {
  Connection redis(*this);
  return redis::ParsePlayerOfTicket(redis.Command(redis::PlayerOfTicket(ticketDigest)).get(), nowMs);
}

void RedisLeaderboardStore::SubmitBest(const std::string& board, const std::string& playerId, int value) {
  Connection redis(*this);
  redis.Command(redis::SubmitBest(board, playerId, value));
}

std::vector<LeaderboardRow> RedisLeaderboardStore::Top(const std::string& board, int start, int count) {
  Connection redis(*this);
  return redis::ParseTop(redis.Command(redis::Top(board, start, count)).get(), start);
}

}  // namespace vexo::backend
