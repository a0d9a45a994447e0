#pragma once
// The SQLite store on the server's event loops. Reads (tickets, boards) run
// in place on the loop, through the store's reader pool, beside each other
// and beside the writer. Writes never hold a loop: they queue for one writer
// thread, which commits everything queued meanwhile in one transaction and
// then posts each answer back to the loop that asked, so a loop never waits
// for another loop's write nor for the file's lock.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "game/services/protocol/AsyncLeaderboardStore.h"
#include "game/services/protocol/SqliteLeaderboardStore.h"
#include "server/EventLoops.h"

namespace vexo::backend {

class AsyncSqliteStore final : public AsyncLeaderboardStore, public LoopAttached {
 public:
  explicit AsyncSqliteStore(SqliteLeaderboardStore& store);
  ~AsyncSqliteStore() override;  // commits what is queued, then ends the writer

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
  std::size_t SweepExpiredTickets(std::int64_t nowMs) override { return store_.SweepExpiredTickets(nowMs); }

 private:
  // One queued write: `run` makes it inside the batch's transaction and
  // returns what delivers its answer once the batch is committed (given the
  // commit's failure, if any); `fail` answers it without running it.
  struct Write {
    std::function<std::function<void(const std::string* commitFailure)>()> run;
    std::function<void(const std::string& why)> fail;
  };
  template <typename T, typename Op>
  void Queue(StoreCallback<T> done, Op op);
  void Writer();

  SqliteLeaderboardStore& store_;
  InlineStore inline_;  // for callers without a loop
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Write> queue_;
  bool busy_ = false;  // a batch is being written
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace vexo::backend
