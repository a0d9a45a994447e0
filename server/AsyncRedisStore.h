#pragma once
// The leaderboard store in Redis (layout in RedisSchema.h) on the server's
// event loops: each loop has its own hiredis asynchronous connection, so a
// request waiting for Redis holds no thread and the commands of all the
// loop's requests share one pipelined connection.
//
// A stalled Redis fails fast: when a command has waited longer than `stall`,
// the loop's connection is dropped (every waiting command answers failure at
// once) and calls fail at once without touching Redis; every `retry` a new
// connection is tried with a PING, and calls go through again once it answers.
#include <chrono>
#include <string>

#include "game/services/protocol/AsyncLeaderboardStore.h"
#include "server/EventLoops.h"

namespace vexo::backend {

struct AsyncRedisOptions {
  std::chrono::milliseconds stall{50};   // a command unanswered this long drops the connection
  std::chrono::milliseconds retry{100};  // between connection attempts while Redis is away
};

class AsyncRedisStore final : public AsyncLeaderboardStore, public LoopAttached {
 public:
  // `address` is HOST:PORT (throws std::invalid_argument otherwise). Each
  // loop connects when attached; calls from a thread without a loop fail.
  explicit AsyncRedisStore(const std::string& address, AsyncRedisOptions options = {});
  ~AsyncRedisStore() override;

  void Attach(boost::asio::io_context& loop) override;
  void Detach() override;

  void FindOrCreatePlayer(const std::string& credentialDigest, const std::string& newPlayerId, bool create,
                          StoreCallback<std::optional<StoredPlayer>> done) override;
  void SetDisplayName(const std::string& playerId, const std::string& name, StoreCallback<bool> done) override;
  void PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                 std::int64_t lifetimeMs, StoreCallback<bool> done) override;
  void PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs,
                      StoreCallback<std::optional<std::string>> done) override;
  void SubmitBest(const std::string& board, const std::string& playerId, int value, StoreCallback<bool> done) override;
  void Top(const std::string& board, int start, int count, StoreCallback<std::vector<LeaderboardRow>> done) override;
  std::size_t SweepExpiredTickets(std::int64_t) override { return 0; }  // they expire by themselves

  class Connection;

 private:
  Connection* Here() const;

  std::string host_;
  int port_ = 6379;
  AsyncRedisOptions options_;
};

}  // namespace vexo::backend
