#include "server/RedisLeaderboardStore.h"

#include <hiredis/hiredis.h>

#include <charconv>
#include <memory>
#include <stdexcept>

#include "game/services/protocol/DisplayNames.h"

namespace vexo::backend {

namespace {

constexpr std::size_t kMaxIdleConnections = 64;

// Sets the display name (ARGV[2]) unless another player holds its key
// (ARGV[3]); frees the key of the player's old name.
constexpr const char* kSetNameScript =
    "local owner = redis.call('HGET', KEYS[1], ARGV[3])\n"
    "if owner and owner ~= ARGV[1] then return 0 end\n"
    "local old = redis.call('HGET', KEYS[2], 'namekey')\n"
    "if old and old ~= ARGV[3] then redis.call('HDEL', KEYS[1], old) end\n"
    "redis.call('HSET', KEYS[1], ARGV[3], ARGV[1])\n"
    "redis.call('HSET', KEYS[2], 'name', ARGV[2], 'namekey', ARGV[3])\n"
    "return 1\n";

// Puts ticket KEYS[1] (value ARGV[1], PX ARGV[2]) for the player of hash
// KEYS[2] and deletes the player's earlier ticket (digest ARGV[3] is the new one's).
constexpr const char* kPutTicketScript =
    "local old = redis.call('HGET', KEYS[2], 'ticket')\n"
    "if old and old ~= ARGV[3] then redis.call('DEL', 'vexo:ticket:' .. old) end\n"
    "redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])\n"
    "redis.call('HSET', KEYS[2], 'ticket', ARGV[3])\n"
    "return 1\n";

struct ReplyDeleter {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// hiredis's binary-safe argument arrays.
class Argv {
 public:
  explicit Argv(const std::vector<std::string>& args) {
    for (const auto& a : args) {
      values_.push_back(a.data());
      lengths_.push_back(a.size());
    }
  }
  int count() const { return int(values_.size()); }
  const char** values() { return values_.data(); }
  const size_t* lengths() const { return lengths_.data(); }

 private:
  std::vector<const char*> values_;
  std::vector<size_t> lengths_;
};

std::string PlayerKey(const std::string& id) { return "vexo:player:" + id; }

std::optional<std::string> StringOf(const redisReply* reply) {
  if (!reply || reply->type != REDIS_REPLY_STRING) return std::nullopt;
  return std::string(reply->str, reply->len);
}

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
    Argv argv(args);
    auto* raw = static_cast<redisReply*>(redisCommandArgv(context_, argv.count(), argv.values(), argv.lengths()));
    return Check(raw, args.front());
  }
  // Queues a command; its reply comes with Next().
  void Append(const std::vector<std::string>& args) {
    Argv argv(args);
    if (redisAppendCommandArgv(context_, argv.count(), argv.values(), argv.lengths()) != REDIS_OK) Fail("append");
  }
  Reply Next() {
    void* raw = nullptr;
    if (redisGetReply(context_, &raw) != REDIS_OK) Fail("reply");
    return Check(static_cast<redisReply*>(raw), "pipeline");
  }

 private:
  Reply Check(redisReply* raw, const std::string& what) {
    if (!raw) Fail(what);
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
  const auto colon = address.rfind(':');
  host_ = address.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string port = address.substr(colon + 1);
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), port_);
    if (ec != std::errc{} || end != port.data() + port.size() || port_ <= 0 || port_ > 65535) {
      throw std::invalid_argument("--redis: expected HOST:PORT, got '" + address + "'");
    }
  }
  if (host_.empty()) throw std::invalid_argument("--redis: expected HOST:PORT, got '" + address + "'");
}

RedisLeaderboardStore::~RedisLeaderboardStore() {
  for (redisContext* context : idle_) redisFree(context);
}

redisContext* RedisLeaderboardStore::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      redisContext* context = idle_.back();
      idle_.pop_back();
      return context;
    }
  }
  timeval tv{long(timeout_.count() / 1000), long((timeout_.count() % 1000) * 1000)};
  redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, tv);
  if (!context || context->err) {
    const std::string why = context ? context->errstr : "out of memory";
    redisFree(context);
    throw StoreUnavailable("redis at " + host_ + ":" + std::to_string(port_) + ": " + why);
  }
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
  const std::string credKey = "vexo:cred:" + credentialDigest;
  auto id = StringOf(redis.Command({"GET", credKey}).get());
  bool created = false;
  if (!id) {
    if (!create) return std::nullopt;
    Reply set = redis.Command({"SET", credKey, newPlayerId, "NX"});
    created = set->type == REDIS_REPLY_STATUS;
    id = created ? std::optional(newPlayerId) : StringOf(redis.Command({"GET", credKey}).get());
    if (!id) throw StoreUnavailable("redis: the account vanished while it was made");
  }
  StoredPlayer player{*id, StringOf(redis.Command({"HGET", PlayerKey(*id), "name"}).get()), created};
  return player;
}

std::optional<std::string> RedisLeaderboardStore::DisplayNameOf(const std::string& playerId) {
  Connection redis(*this);
  return StringOf(redis.Command({"HGET", PlayerKey(playerId), "name"}).get());
}

bool RedisLeaderboardStore::SetDisplayName(const std::string& playerId, const std::string& name) {
  Connection redis(*this);
  Reply reply = redis.Command(
      {"EVAL", kSetNameScript, "2", "vexo:name-keys", PlayerKey(playerId), playerId, name, DisplayNameKey(name)});
  return reply->type == REDIS_REPLY_INTEGER && reply->integer == 1;
}

void RedisLeaderboardStore::PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                                      std::int64_t lifetimeMs) {
  Connection redis(*this);
  redis.Command({"EVAL", kPutTicketScript, "2", "vexo:ticket:" + ticketDigest, PlayerKey(playerId),
                 std::to_string(nowMs + lifetimeMs) + ":" + playerId,
                 std::to_string(std::max<std::int64_t>(lifetimeMs, 1)), ticketDigest});
}

std::optional<std::string> RedisLeaderboardStore::PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs) {
  Connection redis(*this);
  auto value = StringOf(redis.Command({"GET", "vexo:ticket:" + ticketDigest}).get());
  if (!value) return std::nullopt;
  const auto colon = value->find(':');
  std::int64_t expires = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + colon, expires);
  if (colon == std::string::npos || ec != std::errc{} || expires <= nowMs) return std::nullopt;
  return value->substr(colon + 1);
}

void RedisLeaderboardStore::SubmitBest(const std::string& board, const std::string& playerId, int value) {
  Connection redis(*this);
  redis.Command({"ZADD", "vexo:board:" + board, "GT", std::to_string(value), playerId});
}

std::vector<LeaderboardRow> RedisLeaderboardStore::Top(const std::string& board, int start, int count) {
  Connection redis(*this);
  Reply range = redis.Command({"ZREVRANGE", "vexo:board:" + board, std::to_string(start),
                               std::to_string(start + count - 1), "WITHSCORES"});
  std::vector<LeaderboardRow> rows;
  if (range->type != REDIS_REPLY_ARRAY) return rows;
  for (size_t i = 0; i + 1 < range->elements; i += 2) {
    LeaderboardRow row;
    row.position = start + int(rows.size());
    row.playerId = StringOf(range->element[i]).value_or("");
    row.statValue = int(std::stoll(StringOf(range->element[i + 1]).value_or("0")));
    rows.push_back(std::move(row));
  }
  for (const auto& row : rows) redis.Append({"HGET", PlayerKey(row.playerId), "name"});
  for (auto& row : rows) row.displayName = StringOf(redis.Next().get());
  return rows;
}

}  // namespace vexo::backend
