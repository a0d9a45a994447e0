#include "engine/storage/SaveDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexo {

SaveDirectoryLock::SaveDirectoryLock(const std::filesystem::path& dir) : dir_(dir) {
  // Close-on-exec: a program the game starts must not keep the folder locked.
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    throw StorageError("cannot open the save folder '" + dir.string() + "': " + std::strerror(errno));
  }
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) throw SaveInUse("another process is using the save folder '" + dir.string() + "'");
    throw StorageError("cannot lock the save folder '" + dir.string() + "': " + std::strerror(error));
  }
}

SaveDirectoryLock::~SaveDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace vexo
