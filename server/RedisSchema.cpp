/*
 * Turns store operations into single Redis commands and replies back into the store's types,
 * without touching a connection. Operations over several keys are Lua scripts; Redis runs no other
 * client's command in the middle of one, so a check and the write that depends on it stay
 * together. Builder, script and Parse function form a unit: the order of KEYS, ARGV and returned
 * elements must agree between them.
 */
#include "server/RedisSchema.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "game/services/protocol/DisplayNames.h"

namespace vexo::backend::redis {

namespace {

// The account of credential KEYS[1], made with id ARGV[1] when ARGV[2] is "1":
// {id, 1 when made, name or nil}, or nil.
constexpr const char* kFindOrCreateScript =
    "local id = redis.call('GET', KEYS[1])\n"
    "local made = 0\n"
    "if not id then\n"
    "  if ARGV[2] ~= '1' then return false end\n"
    "  redis.call('SET', KEYS[1], ARGV[1])\n"
    "  id = ARGV[1]\n"
    "  made = 1\n"
    "end\n"
    "return {id, made, redis.call('HGET', 'vexo:player:' .. id, 'name')}\n";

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

// Rows ARGV[1]..ARGV[2] of board KEYS[1], best first, as {id, value, name or nil, ...}.
constexpr const char* kTopScript =
    "local range = redis.call('ZREVRANGE', KEYS[1], ARGV[1], ARGV[2], 'WITHSCORES')\n"
    "local out = {}\n"
    "for i = 1, #range, 2 do\n"
    "  out[#out + 1] = range[i]\n"
    "  out[#out + 1] = range[i + 1]\n"
    "  out[#out + 1] = redis.call('HGET', 'vexo:player:' .. range[i], 'name')\n"
    "end\n"
    "return out\n";

std::string PlayerKey(const std::string& id) { return "vexo:player:" + id; }

// Copies by length, so the result outlives the reply and may hold zero bytes. An empty string is a
// value here; only a null reply or one of another type gives nullopt.
std::optional<std::string> StringOf(const redisReply* reply) {
  if (!reply || reply->type != REDIS_REPLY_STRING) return std::nullopt;
  return std::string(reply->str, reply->len);
}

[[noreturn]] void Unexpected(const char* what) { throw StoreUnavailable(std::string("redis: unexpected reply to ") + what); }

}  // namespace

Command FindOrCreatePlayer(const std::string& credentialDigest, const std::string& newPlayerId, bool create) {
  // The "1" after the script is the number of keys; what follows the key arrives as ARGV.
  return {"EVAL", kFindOrCreateScript, "1", "vexo:cred:" + credentialDigest, newPlayerId, create ? "1" : "0"};
}

std::optional<StoredPlayer> ParseFindOrCreatePlayer(const redisReply* reply) {
  // The script's `return false` for an unknown credential without `create` arrives as nil, so it
  // is an ordinary answer, not an error.
  if (reply && reply->type == REDIS_REPLY_NIL) return std::nullopt;
  if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements < 2) Unexpected("a login");
  auto id = StringOf(reply->element[0]);
  if (!id) Unexpected("a login");
  // An unset name is false inside Lua and nil in the reply, so the array keeps its third element
  // and StringOf makes it nullopt.
  StoredPlayer player{*id, reply->elements > 2 ? StringOf(reply->element[2]) : std::nullopt,
                      reply->element[1]->type == REDIS_REPLY_INTEGER && reply->element[1]->integer == 1};
  return player;
}

Command SetDisplayName(const std::string& playerId, const std::string& name) {
  // Uniqueness is judged by DisplayNameKey(name), not by the text shown: two spellings with the
  // same key count as one name.
  return {"EVAL", kSetNameScript, "2", "vexo:name-keys", PlayerKey(playerId), playerId, name, DisplayNameKey(name)};
}

bool ParseSetDisplayName(const redisReply* reply) {
  if (!reply || reply->type != REDIS_REPLY_INTEGER) Unexpected("a name change");
  // 0 means another player holds the name key. A player setting a name under their own key again
  // gets 1.
  return reply->integer == 1;
}

Command PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                  std::int64_t lifetimeMs) {
  // The value carries the expiry on the caller's clock: now 1000, lifetime 5000 and player "p1"
  // store "6000:p1" with PX 5000. PX is raised to at least 1 because Redis rejects an expiry of
  // zero or less.
  return {"EVAL",
          kPutTicketScript,
          "2",
          "vexo:ticket:" + ticketDigest,
          PlayerKey(playerId),
          std::to_string(nowMs + lifetimeMs) + ":" + playerId,
          std::to_string(std::max<std::int64_t>(lifetimeMs, 1)),
          ticketDigest};
}

Command PlayerOfTicket(const std::string& ticketDigest) { return {"GET", "vexo:ticket:" + ticketDigest}; }

std::optional<std::string> ParsePlayerOfTicket(const redisReply* reply, std::int64_t nowMs) {
  auto value = StringOf(reply);
  if (!value) return std::nullopt;
  // The first colon ends the expiry, so a player id may itself contain colons.
  const auto colon = value->find(':');
  if (colon == std::string::npos) return std::nullopt;
  std::int64_t expires = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + colon, expires);
  // Checked against the caller's clock in addition to Redis's own expiry; a ticket whose expiry
  // equals nowMs is already over.
  if (ec != std::errc{} || expires <= nowMs) return std::nullopt;
  return value->substr(colon + 1);
}

Command SubmitBest(const std::string& board, const std::string& playerId, int value) {
  // GT lets an existing score only rise: with 500 stored, 400 changes nothing and 600 replaces it.
  // A player not yet on the board is added with whatever value comes.
  return {"ZADD", "vexo:board:" + board, "GT", std::to_string(value), playerId};
}

Command Top(const std::string& board, int start, int count) {
  // ZREVRANGE includes its end index, hence the -1: start 10 and count 5 ask for 10 to 14.
  return {"EVAL", kTopScript, "1", "vexo:board:" + board, std::to_string(start), std::to_string(start + count - 1)};
}

std::vector<LeaderboardRow> ParseTop(const redisReply* reply, int start) {
  if (!reply || reply->type != REDIS_REPLY_ARRAY) Unexpected("a board read");
  std::vector<LeaderboardRow> rows;
  // Three elements make a row; the bound skips an incomplete group at the end. Unnamed players
  // keep their place as nil, so the stride holds.
  for (size_t i = 0; i + 2 < reply->elements; i += 3) {
    LeaderboardRow row;
    // Positions count from zero over the whole board: the third row of a read from 10 gets 12.
    row.position = start + int(rows.size());
    row.playerId = StringOf(reply->element[i]).value_or("");
    const std::string value = StringOf(reply->element[i + 1]).value_or("0");
    long long score = 0;
    std::from_chars(value.data(), value.data() + value.size(), score);
    row.statValue = int(score);
    row.displayName = StringOf(reply->element[i + 2]);
    rows.push_back(std::move(row));
  }
  return rows;
}

void ParseAddress(const std::string& address, std::string& host, int& port) {
  // The last colon splits, so "::1:6379" gives host "::1". Without a colon the whole text is the
  // host and `port` keeps the value the caller gave it.
  const auto colon = address.rfind(':');
  host = address.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string digits = address.substr(colon + 1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Demanding that every character was read refuses "6379x"; the range check refuses "70000",
    // and an empty port fails in from_chars.
    if (ec != std::errc{} || end != digits.data() + digits.size() || port <= 0 || port > 65535) {
      throw std::invalid_argument("--redis: expected HOST:PORT, got '" + address + "'");
    }
  }
  if (host.empty()) throw std::invalid_argument("--redis: expected HOST:PORT, got '" + address + "'");
}

}  // namespace vexo::backend::redis
