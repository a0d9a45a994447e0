#pragma once
// How the leaderboard store lies in Redis, as one command per store
// operation (Lua where an operation reads and writes several keys), shared by
// the blocking store and the one on the server's event loops.
//
//   vexo:cred:<credential digest>  -> player id
//   vexo:player:<id>               -> hash {name, namekey, ticket (digest of the live one)}
//   vexo:name-keys                 -> hash {name key (DisplayNameKey) -> player id}
//   vexo:ticket:<ticket digest>    -> "<expiry ms>:<player id>", PX lifetime
//   vexo:board:<statistic>         -> sorted set {player id: value}
//
// Each Parse function reads its command's reply and throws StoreUnavailable
// on a reply of another shape.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/services/protocol/LeaderboardStore.h"

struct redisReply;

namespace vexo::backend::redis {

using Command = std::vector<std::string>;

// hiredis's binary-safe argument arrays of a command (which must outlive it).
class Argv {
 public:
  explicit Argv(const Command& args) {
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

Command FindOrCreatePlayer(const std::string& credentialDigest, const std::string& newPlayerId, bool create);
std::optional<StoredPlayer> ParseFindOrCreatePlayer(const redisReply* reply);

Command SetDisplayName(const std::string& playerId, const std::string& name);
bool ParseSetDisplayName(const redisReply* reply);

Command PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                  std::int64_t lifetimeMs);

Command PlayerOfTicket(const std::string& ticketDigest);
std::optional<std::string> ParsePlayerOfTicket(const redisReply* reply, std::int64_t nowMs);

Command SubmitBest(const std::string& board, const std::string& playerId, int value);

Command Top(const std::string& board, int start, int count);
std::vector<LeaderboardRow> ParseTop(const redisReply* reply, int start);

// HOST:PORT; throws std::invalid_argument naming the flag.
void ParseAddress(const std::string& address, std::string& host, int& port);

}  // namespace vexo::backend::redis
