/*
 * Answers reads on the calling thread and hands writes to one writer thread that commits them in
 * batches. Queue packs a write and its callback into a Write; Writer takes everything queued, runs
 * it in one transaction and then posts the answers to the loops they came from. mutex_ guards
 * queue_, busy_ and stopping_, while the database work runs outside it. Attach is what marks a
 * thread as a loop; on other threads tLoop is null and writes go to the inline store.
 */
#include "server/AsyncSqliteStore.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

namespace vexo::backend {

namespace net = boost::asio;

namespace {
thread_local net::io_context* tLoop = nullptr;  // the loop of this thread, if any

template <typename T, typename Op>
StoreAnswer<T> Answer(Op& op) {
  StoreAnswer<T> answer;
  try {
    answer.value = op();
  } catch (const std::exception& e) {  // on the writer thread nothing may escape
    answer.failure = e.what();
  }
  return answer;
}
}  // namespace

// writer_ is the last member, so the mutex, the conditions and the queue exist before its thread
// starts to use them.
AsyncSqliteStore::AsyncSqliteStore(SqliteLeaderboardStore& store)
    : store_(store), inline_(store), writer_([this] { Writer(); }) {}

AsyncSqliteStore::~AsyncSqliteStore() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so the writer cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

void AsyncSqliteStore::Attach(net::io_context& loop) { tLoop = &loop; }
void AsyncSqliteStore::Detach() {
  // Nothing may be posted to a loop that is gone: the writes queued so far are answered first.
  std::unique_lock lock(mutex_);
  // Both tests are needed: Writer empties queue_ when it takes a batch, well before that batch is
  // answered.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  tLoop = nullptr;
}

template <typename T, typename Op>
void AsyncSqliteStore::Queue(StoreCallback<T> done, Op op) {
  // Read now, on the asking thread, because the writer thread has no loop of its own.
  net::io_context* loop = tLoop;
  // Shared because run and fail both hold the callback, and std::function needs its captures to be
  // copyable.
  auto callback = std::make_shared<StoreCallback<T>>(std::move(done));
  const auto deliver = [loop, callback](StoreAnswer<T> answer) {
    net::post(*loop, [callback, answer = std::move(answer)]() mutable { (*callback)(std::move(answer)); });
  };
  Write write;
  write.run = [deliver, op = std::move(op)]() mutable {
    // An exception from op becomes this write's own failure, so it does not end the transaction
    // for the rest of the batch.
    auto answer = std::make_shared<StoreAnswer<T>>(Answer<T>(op));
    return std::function<void(const std::string*)>([deliver, answer](const std::string* commitFailure) {
      // A result computed in a transaction that was not committed is void, even if the write
      // itself went well.
      if (commitFailure) *answer = {std::nullopt, *commitFailure};
      deliver(std::move(*answer));
    });
  };
  write.fail = [deliver](const std::string& why) { deliver({std::nullopt, why}); };
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(write));
  }
  wake_.notify_one();
}

void AsyncSqliteStore::Writer() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing left
    std::deque<Write> batch;
    // Taking the whole queue and then unlocking lets the loops go on queueing during the commit.
    // If five writes arrive meanwhile, they form the next batch and share one commit.
    batch.swap(queue_);
    busy_ = true;
    lock.unlock();
    std::vector<std::function<void(const std::string*)>> answers;
    answers.reserve(batch.size());
    std::optional<std::string> failure;
    try {
      store_.InTransaction([&] {
        for (Write& write : batch) answers.push_back(write.run());
      });
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // Answered only once committed: a reader asked next sees what was written.
    for (auto& answer : answers) answer(failure ? &*failure : nullptr);
    // With a batch of three and no transaction begun, answers is empty and writes 0 to 2 fail
    // here. After a failed commit the sizes are equal, and the loop above has already told them
    // all.
    if (failure && answers.size() < batch.size()) {
      // The transaction did not begin: the writes not run fail as well.
      for (size_t i = answers.size(); i < batch.size(); ++i) batch[i].fail(*failure);
    }
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

void AsyncSqliteStore::FindOrCreatePlayer(const std::string& credentialDigest, const std::string& newPlayerId,
                                          bool create, StoreCallback<std::optional<StoredPlayer>> done) {
  if (!tLoop) return inline_.FindOrCreatePlayer(credentialDigest, newPlayerId, create, std::move(done));
  // Most logins find their account: that is a read, in place.
  auto found = [&] { return store_.FindOrCreatePlayer(credentialDigest, newPlayerId, false); };
  StoreAnswer<std::optional<StoredPlayer>> answer = Answer<std::optional<StoredPlayer>>(found);
  // Finished if the read failed, the account was found or the caller wants none made. Only a miss
  // with create set goes on to the writer.
  if (!answer.value || *answer.value || !create) return done(std::move(answer));
  Queue(std::move(done), [this, credentialDigest, newPlayerId] {
    return store_.FindOrCreatePlayer(credentialDigest, newPlayerId, true);
  });
}

void AsyncSqliteStore::SetDisplayName(const std::string& playerId, const std::string& name, StoreCallback<bool> done) {
  if (!tLoop) return inline_.SetDisplayName(playerId, name, std::move(done));
  // The arguments are captured by value, since the caller's references may be gone when the writer
  // runs this.
  Queue(std::move(done), [this, playerId, name] { return store_.SetDisplayName(playerId, name); });
}

void AsyncSqliteStore::PutTicket(const std::string& ticketDigest, const std::string& playerId, std::int64_t nowMs,
                                 std::int64_t lifetimeMs, StoreCallback<bool> done) {
  if (!tLoop) return inline_.PutTicket(ticketDigest, playerId, nowMs, lifetimeMs, std::move(done));
  Queue(std::move(done), [this, ticketDigest, playerId, nowMs, lifetimeMs] {
    store_.PutTicket(ticketDigest, playerId, nowMs, lifetimeMs);
    return true;
  });
}

void AsyncSqliteStore::PlayerOfTicket(const std::string& ticketDigest, std::int64_t nowMs,
                                      StoreCallback<std::optional<std::string>> done) {
  inline_.PlayerOfTicket(ticketDigest, nowMs, std::move(done));
}

void AsyncSqliteStore::SubmitBest(const std::string& board, const std::string& playerId, int value,
                                  StoreCallback<bool> done) {
  if (!tLoop) return inline_.SubmitBest(board, playerId, value, std::move(done));
  Queue(std::move(done), [this, board, playerId, value] {
    // The true that follows says the call went through, not that the value became the new best.
    store_.SubmitBest(board, playerId, value);
    return true;
  });
}

void AsyncSqliteStore::Top(const std::string& board, int start, int count,
                           StoreCallback<std::vector<LeaderboardRow>> done) {
  inline_.Top(board, start, count, std::move(done));
}

}  // namespace vexo::backend
