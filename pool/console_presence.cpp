#include "pool/console_presence.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pool/pool_files.h"

namespace {

int LockRetrying(int fd, int operation) {
  int result;
  do result = flock(fd, operation);
  while (result != 0 && errno == EINTR);
  return result;
}

// True when `path` names the file open as `fd`.
bool StillNamed(int fd, const std::string& path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The presence file `path`, made if need be, locked with `operation`: its
// descriptor, or -1 (with `busy` when the lock is held elsewhere, without
// when the file cannot be made or opened, or the file system has no locks).
int LockPresence(const std::string& path, int operation, bool& busy) {
  busy = false;
  for (;;) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (LockRetrying(fd, operation) != 0) {
      busy = errno == EWOULDBLOCK;
      close(fd);
      return -1;
    }
    // Removed (by the holder of the exclusive lock) between the open and
    // the lock: the name is taken anew.
    if (StillNamed(fd, path)) return fd;
    close(fd);
  }
}

}  // namespace

ConsolePresence::ConsolePresence(std::string_view dir)
    : path_(PoolPath(dir, kConsolePresenceName)) {
  bool busy;
  fd_ = LockPresence(path_, LOCK_SH, busy);
}

ConsolePresence::~ConsolePresence() {
  if (fd_ < 0) return;
  // Alone on the file only when no other console holds it.
  if (LockRetrying(fd_, LOCK_EX | LOCK_NB) == 0) unlink(path_.c_str());
  close(fd_);
}

ConsoleAbsence::ConsoleAbsence(std::string_view dir) : path_(PoolPath(dir, kConsolePresenceName)) {
  fd_ = LockPresence(path_, LOCK_EX | LOCK_NB, console_runs_);
}

ConsoleAbsence::~ConsoleAbsence() {
  if (fd_ < 0) return;
  unlink(path_.c_str());
  close(fd_);
}
