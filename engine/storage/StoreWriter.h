#pragma once
// The save store's writer thread. The main thread hands values over and
// returns at once; the writer commits them on its own connection, in the
// order they were handed over, coalescing repeated writes of a key into the
// newest. Each commit is one transaction with the store's durability (WAL,
// synchronous=FULL), so after a crash every key holds a committed value:
// the newest or an older one, never a mix. Values handed over together are
// committed together.
//
// Until a value is committed the store's reads find it here (Pending), so the
// main thread always sees the newest value it handed over.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/storage/SqliteConnection.h"

namespace vexo {

class StoreWriter {
 public:
  // Opens the writer's own connection (throws StorageError) and starts the thread.
  explicit StoreWriter(const std::filesystem::path& file);
  // Commits what is still pending, then stops the thread.
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  void HandOver(std::vector<std::pair<std::string, StoredValue>> values);
  // The newest value handed over for `key` and not yet committed.
  bool Pending(const std::string& key, StoredValue& out) const;
  // Waits until everything handed over so far has been tried. False when a
  // commit failed (the values stay pending and are tried again with the next one).
  bool Flush();
  // The message of a failure that began since the last call (a run of
  // failing commits gives one message), or nothing.
  std::optional<std::string> TakeFailure();
  // True once any commit has failed in this store's life.
  bool everFailed() const;
  std::uint64_t commits() const;

 private:
  struct Entry {
    StoredValue value;
    std::uint64_t handOver = 0;
  };
  void Run();

  SqliteConnection db_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, tried_;
  std::map<std::string, Entry> pending_;
  std::uint64_t handedOver_ = 0;  // hand-overs so far
  std::uint64_t triedUpTo_ = 0;   // hand-overs the last commit attempt covered
  std::uint64_t commits_ = 0;
  bool failing_ = false, everFailed_ = false, stop_ = false;
  std::optional<std::string> newFailure_;
  std::thread thread_;
};

}  // namespace vexo
