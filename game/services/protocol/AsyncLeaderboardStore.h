#pragma once
// The leaderboard store as the service core calls it: every operation hands
// its answer to a continuation, exactly once and on the calling thread:
// before the call returns (a store in this process, InlineStore) or later
// from that thread's event loop (vexo-backend's Redis store). A failed store
// answers with the reason instead of a value; the service answers 503.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/services/protocol/LeaderboardStore.h"

namespace vexo::backend {

template <typename T>
struct StoreAnswer {
  std::optional<T> value;  // nothing when the store failed
  std::string failure;     // why it failed (no secrets)
};
template <typename T>
using StoreCallback = std::function<void(StoreAnswer<T>)>;

class AsyncLeaderboardStore {
 public:
  virtual ~AsyncLeaderboardStore() = default;
  // As LeaderboardStore's operations of the same names.
  virtual void FindOrCreatePlayer(const std::string& credentialDigest, const std::string& newPlayerId, bool create,
                                  StoreCallback<std::optional<StoredPlayer>> done) = 0;
  virtual void SetDisplayName(const std::string& playerId, const std::string& name, StoreCallback<bool> done) = 0;
  virtual void PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                         std::int64_t lifetimeMs, StoreCallback<bool> done) = 0;
  virtual void PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs,
                              StoreCallback<std::optional<std::string>> done) = 0;
  virtual void SubmitBest(const std::string& board, const std::string& playerId, int value,
                          StoreCallback<bool> done) = 0;
  virtual void Top(const std::string& board, int start, int count,
                   StoreCallback<std::vector<LeaderboardRow>> done) = 0;
  // Blocking, for a maintenance timer. Throws StoreUnavailable.
  virtual std::size_t SweepExpiredTickets(std::int64_t nowMs) = 0;
};

// A blocking store called in place: each answer comes before the call returns.
class InlineStore final : public AsyncLeaderboardStore {
 public:
  explicit InlineStore(LeaderboardStore& store) : store_(store) {}

  void FindOrCreatePlayer(const std::string& credentialDigest, const std::string& newPlayerId, bool create,
                          StoreCallback<std::optional<StoredPlayer>> done) override {
    Run(done, [&] { return store_.FindOrCreatePlayer(credentialDigest, newPlayerId, create); });
  }
  void SetDisplayName(const std::string& playerId, const std::string& name, StoreCallback<bool> done) override {
    Run(done, [&] { return store_.SetDisplayName(playerId, name); });
  }
  void PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                 std::int64_t lifetimeMs, StoreCallback<bool> done) override {
    Run(done, [&] {
      store_.PutTicket(ticketDigest, playerId, nowMs, lifetimeMs);
      return true;
    });
  }
  void PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs,
                      StoreCallback<std::optional<std::string>> done) override {
    Run(done, [&] { return store_.PlayerOfTicket(ticketDigest, nowMs); });
  }
  void SubmitBest(const std::string& board, const std::string& playerId, int value, StoreCallback<bool> done) override {
    Run(done, [&] {
      store_.SubmitBest(board, playerId, value);
      return true;
    });
  }
  void Top(const std::string& board, int start, int count, StoreCallback<std::vector<LeaderboardRow>> done) override {
    Run(done, [&] { return store_.Top(board, start, count); });
  }
  std::size_t SweepExpiredTickets(std::int64_t nowMs) override { return store_.SweepExpiredTickets(nowMs); }

 private:
  template <typename T, typename F>
  static void Run(const StoreCallback<T>& done, F operation) {
    StoreAnswer<T> answer;
    try {
      answer.value = operation();
    } catch (const StoreUnavailable& e) {
      answer.failure = e.what();
    }
    done(std::move(answer));
  }

  LeaderboardStore& store_;
};

}  // namespace vexo::backend
