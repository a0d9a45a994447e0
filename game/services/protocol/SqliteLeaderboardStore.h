#pragma once
// The leaderboard store in one SQLite file (WAL). Every statement is prepared
// with bound parameters; one connection serialised by a mutex.
#include <filesystem>
#include <memory>
#include <mutex>

#include "game/services/protocol/LeaderboardStore.h"

struct sqlite3;

namespace vexo::backend {

class SqliteLeaderboardStore final : public LeaderboardStore {
 public:
  // Opens or creates the file (":memory:" for a store that lives with this
  // object). Throws StoreUnavailable naming the file when it cannot be opened.
  explicit SqliteLeaderboardStore(const std::filesystem::path& file);
  ~SqliteLeaderboardStore() override;

  std::optional<StoredPlayer> FindOrCreatePlayer(const std::string& credentialDigest, const std::string& newPlayerId,
                                                 bool create) override;
  std::optional<std::string> DisplayNameOf(const std::string& playerId) override;
  bool SetDisplayName(const std::string& playerId, const std::string& name) override;
  void PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                 std::int64_t lifetimeMs) override;
  std::optional<std::string> PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs) override;
  std::size_t SweepExpiredTickets(std::int64_t nowMs) override;
  void SubmitBest(const std::string& board, const std::string& playerId, int value) override;
  std::vector<LeaderboardRow> Top(const std::string& board, int start, int count) override;

 private:
  class Statement;
  void Exec(const char* sql);
  void AddNameKeys();
  [[noreturn]] void Fail(const std::string& what) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace vexo::backend
