#pragma once
// The leaderboard store in Redis (layout in RedisSchema.h), blocking: a pool
// of hiredis connections with connect and command timeouts. When Redis is
// down or stalled, calls throw StoreUnavailable within the timeout, and the
// next call connects again. vexo-backend itself uses AsyncRedisStore on its
// event loops; this one serves callers without a loop.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "game/services/protocol/LeaderboardStore.h"

struct redisContext;

namespace vexo::backend {

class RedisLeaderboardStore final : public LeaderboardStore {
 public:
  // `address` is HOST:PORT. Nothing connects until the first call.
  explicit RedisLeaderboardStore(const std::string& address,
                                 std::chrono::milliseconds timeout = std::chrono::milliseconds(500));
  ~RedisLeaderboardStore() override;

  std::optional<StoredPlayer> FindOrCreatePlayer(const std::string& credentialDigest, const std::string& newPlayerId,
                                                 bool create) override;
  std::optional<std::string> DisplayNameOf(const std::string& playerId) override;
  bool SetDisplayName(const std::string& playerId, const std::string& name) override;
  void PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                 std::int64_t lifetimeMs) override;
  std::optional<std::string> PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs) override;
  std::size_t SweepExpiredTickets(std::int64_t) override { return 0; }  // they expire by themselves
  void SubmitBest(const std::string& board, const std::string& playerId, int value) override;
  std::vector<LeaderboardRow> Top(const std::string& board, int start, int count) override;

 private:
  class Connection;
  redisContext* Acquire();
  void Release(redisContext* context);

  std::string host_;
  int port_ = 6379;
  std::chrono::milliseconds timeout_;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
};

}  // namespace vexo::backend
