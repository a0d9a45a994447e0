/*
 * Holds the process's one bound store, the save folder's lock, the record check and the report of
 * the last start. `bound` is the pointer callers reach; `owned` is set only for stores made here,
 * so a store passed to Bind is not freed by this code. Open takes the folder lock before touching
 * the database, and Close lets the store go before the lock.
 */
#include "engine/storage/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "engine/storage/SaveDirectoryLock.h"

namespace vexo {

namespace {
std::unique_ptr<KeyValueStore> owned;
KeyValueStore* bound = nullptr;
std::unique_ptr<SaveDirectoryLock> lock;
RecordCheck recordCheck;
StoreStart lastStart;

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  // The error code overload gives false for a folder that does not exist, where the other would
  // throw.
  return std::filesystem::equivalent(a, b, ec);
}
}  // namespace

void PlayerPrefs::LockSaveDirectory(const std::filesystem::path& saveDir) {
  if (saveDir.empty()) throw StorageError("the save folder must not be empty");
  // flock treats two descriptors as rivals even within one process, so locking the same folder
  // twice would throw SaveInUse.
  if (lock && SameFolder(lock->directory(), saveDir)) return;
  std::error_code ec;
  std::filesystem::create_directories(saveDir, ec);
  if (ec) throw StorageError("cannot create the save folder '" + saveDir.string() + "': " + ec.message());
  // A store open in another folder stays bound (its own lock is let go: the
  // process now works in the new folder).
  lock.reset();
  lock = std::make_unique<SaveDirectoryLock>(saveDir);
}

KeyValueStore& PlayerPrefs::Open(const std::filesystem::path& saveDir) {
  // A store bound before commits and closes before the file is opened again.
  bound = nullptr;
  owned.reset();
  LockSaveDirectory(saveDir);
  lastStart = StoreStart();
  owned = OpenOrRecoverStore(saveDir / KeyValueStore::kFileName, recordCheck, &lastStart);
  bound = owned.get();
  return *bound;
}

void PlayerPrefs::SetRecordCheck(RecordCheck check) { recordCheck = std::move(check); }

const StoreStart& PlayerPrefs::LastStart() { return lastStart; }

void PlayerPrefs::Bind(KeyValueStore* store) {
  // Rebinding the owned store keeps it alive; another pointer, or null, closes it.
  if (owned && owned.get() != store) owned.reset();
  bound = store;
}

void PlayerPrefs::Close() {
  bound = nullptr;
  owned.reset();
  lock.reset();
  lastStart = StoreStart();
}

bool PlayerPrefs::IsOpen() { return bound != nullptr; }

// With nothing bound there is nothing to commit, so no temporary store is made.
bool PlayerPrefs::Flush() { return bound ? bound->Flush() : true; }

KeyValueStore& PlayerPrefs::Store() {
  if (!bound) {
    Log::Warning("no save store was opened; using a temporary in-memory store (nothing will be kept)");
    owned = std::make_unique<KeyValueStore>(":memory:");
    bound = owned.get();
  }
  return *bound;
}

}  // namespace vexo
