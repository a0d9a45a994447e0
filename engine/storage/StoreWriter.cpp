/*
 * Commits queued values on a background thread. HandOver numbers each call and merges its values
 * into pending_; Run copies the map, writes it without holding the lock, then drops what it
 * committed and advances triedUpTo_, which Flush waits for. mutex_ guards all shared state except
 * db_, which only the thread uses once it has started.
 */
#include "engine/storage/StoreWriter.h"

namespace vexo {

StoreWriter::StoreWriter(const std::filesystem::path& file) : db_(file) { thread_ = std::thread([this] { Run(); }); }

StoreWriter::~StoreWriter() {
  Flush();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void StoreWriter::HandOver(std::vector<std::pair<std::string, StoredValue>> values) {
  if (values.empty()) return;
  {
    std::lock_guard lock(mutex_);
    ++handedOver_;
    // Replacing an entry also renews its number, so a commit already under way will not drop the
    // newer value.
    for (auto& [key, value] : values) pending_[key] = Entry{std::move(value), handedOver_};
  }
  wake_.notify_one();
}

bool StoreWriter::Pending(const std::string& key, StoredValue& out) const {
  std::lock_guard lock(mutex_);
  auto it = pending_.find(key);
  if (it == pending_.end()) return false;
  out = it->second.value;
  return true;
}

bool StoreWriter::Flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = handedOver_;
  tried_.wait(lock, [&] { return triedUpTo_ >= target; });
  return pending_.empty();
}

std::optional<std::string> StoreWriter::TakeFailure() {
  std::lock_guard lock(mutex_);
  return std::exchange(newFailure_, std::nullopt);
}

bool StoreWriter::everFailed() const {
  std::lock_guard lock(mutex_);
  return everFailed_;
}

std::uint64_t StoreWriter::commits() const {
  std::lock_guard lock(mutex_);
  return commits_;
}

void StoreWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A failed attempt advances triedUpTo_ too, so the thread sleeps until the next hand-over
    // instead of retrying in a loop.
    wake_.wait(lock, [&] { return stop_ || handedOver_ > triedUpTo_; });
    if (handedOver_ == triedUpTo_) return;  // stopping with nothing left
    // The pending map is the state after every hand-over so far, so one
    // transaction of all of it keeps the hand-over order.
    const std::uint64_t upTo = handedOver_;
    std::vector<std::pair<std::string, StoredValue>> batch;
    batch.reserve(pending_.size());
    // Copied, not moved, so Pending still finds the values while the lock is released.
    for (const auto& [key, entry] : pending_) batch.emplace_back(key, entry.value);
    lock.unlock();
    std::optional<std::string> error;
    try {
      db_.WriteAll(batch);
    } catch (const StorageError& e) {
      error = e.what();
    }
    lock.lock();
    if (!error) {
      // Keys handed over again meanwhile keep their newer value pending.
      for (auto it = pending_.begin(); it != pending_.end();) {
        // With upTo 5, an entry from hand-over 5 goes, while one replaced by hand-over 6 during
        // the commit stays.
        it = it->second.handOver <= upTo ? pending_.erase(it) : std::next(it);
      }
      ++commits_;
      failing_ = false;
    } else {
      if (!failing_) newFailure_ = *error;
      failing_ = everFailed_ = true;
    }
    triedUpTo_ = upTo;
    tried_.notify_all();
  }
}

}  // namespace vexo
