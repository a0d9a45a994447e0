#pragma once
// One game at a time on a save folder. Two processes writing one store would
// each keep their own copy of the records in memory and overwrite the other's
// saves (and trip over each other's locks on the database), so the game takes
// an exclusive lock on the folder itself before it opens anything in it, and
// keeps it for its whole run. The lock is the kernel's (flock): it goes with
// the process however it ends, so a crashed game never leaves the folder locked.
#include <filesystem>

#include "engine/storage/KeyValueStore.h"

namespace vexo {

// Another process holds the save folder; the message says so and names it
// (a program says it in its own words: "another <game> is using this save").
class SaveInUse : public StorageError {
 public:
  using StorageError::StorageError;
};

class SaveDirectoryLock {
 public:
  // Locks `dir`, which must exist. Throws SaveInUse when another lock on it is
  // held (also one taken through another SaveDirectoryLock in this process),
  // StorageError when the folder cannot be opened.
  explicit SaveDirectoryLock(const std::filesystem::path& dir);
  ~SaveDirectoryLock();
  SaveDirectoryLock(const SaveDirectoryLock&) = delete;
  SaveDirectoryLock& operator=(const SaveDirectoryLock&) = delete;

  const std::filesystem::path& directory() const { return dir_; }

 private:
  std::filesystem::path dir_;
  int fd_ = -1;
};

}  // namespace vexo
