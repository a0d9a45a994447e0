#pragma once
// The leaderboard store in one SQLite file (WAL). Every statement is prepared
// once per connection with bound parameters. Writes go through one connection
// (serialised by a mutex); reads take a connection of a reader pool, so they
// run beside each other and beside the writer. A helper thread checkpoints
// the write-ahead log once a second, so no caller waits for the disk's sync.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "game/services/protocol/LeaderboardStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vexo::backend {

class SqliteLeaderboardStore final : public LeaderboardStore {
 public:
  // Opens or creates the file (":memory:" for a store that lives with this
  // object, without readers). Throws StoreUnavailable naming the file when it
  // cannot be opened.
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

  // Runs `work` in one write transaction: the writes it makes commit together
  // (one commit for many requests). Throws StoreUnavailable when the
  // transaction cannot begin or commit; a write failing inside it throws to
  // `work` and leaves the others.
  void InTransaction(const std::function<void()>& work);

 private:
  // One open connection and its prepared statements (by SQL text).
  struct Connection {
    sqlite3* db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements;
    ~Connection();
  };
  class Statement;
  class Reader;
  std::unique_ptr<Connection> Open(bool readOnly);
  void Exec(Connection& connection, const char* sql);
  void AddNameKeys();
  std::optional<StoredPlayer> FindPlayer(Connection& connection, const std::string& credentialDigest);
  void Checkpoints();
  [[noreturn]] void Fail(sqlite3* db, const std::string& what) const;

  std::filesystem::path path_;
  bool shared_ = true;  // a file other connections can open (not ":memory:")
  std::unique_ptr<Connection> writer_;
  std::recursive_mutex writerMutex_;
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<Connection>> idleReaders_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace vexo::backend
