/*
 * Holds a shared lock through a descriptor kept open until destruction, and looks for one through
 * a separate descriptor, so this process's own locks show too.
 */
#include "platform/record_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

int OpenDirectory(const std::string& dir) {
  return open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

struct flock FirstByte(short type) {
  // Zeroing matters: the F_OFD_ commands fail unless l_pid is 0.
  struct flock range = {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  return range;
}

}  // namespace

SharedRecordLock::SharedRecordLock(const std::string& dir) : fd_(OpenDirectory(dir)) {
  if (fd_ < 0) return;
  struct flock range = FirstByte(F_RDLCK);
  int result;
  do result = fcntl(fd_, F_OFD_SETLKW, &range);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    close(fd_);
    // Keeps the destructor from closing the descriptor twice.
    fd_ = -1;
  }
}

SharedRecordLock::~SharedRecordLock() {
  if (fd_ >= 0) close(fd_);
}

bool SharedRecordLockHeld(const std::string& dir) {
  const int fd = OpenDirectory(dir);
  if (fd < 0) return false;
  // Whether an exclusive lock could be taken: a shared one is in its way.
  struct flock range = FirstByte(F_WRLCK);
  // The query overwrites range with a conflicting lock, or sets F_UNLCK when none exists.
  const bool held = fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  close(fd);
  return held;
}
