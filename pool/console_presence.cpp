#include "pool/console_presence.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "pool/pool_write.h"

namespace {

int OpenDirectory(std::string_view dir) {
  const std::string path = dir.empty() ? "." : std::string(dir);
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The first byte of the directory: where every console's lock lies.
struct flock PresenceRange(short type) {
  struct flock range = {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  return range;
}

}  // namespace

ConsolePresence::ConsolePresence(std::string_view dir) {
  const PoolWriteLock pool(dir);
  fd_ = OpenDirectory(dir);
  if (fd_ < 0) return;
  struct flock range = PresenceRange(F_RDLCK);
  int result;
  do result = fcntl(fd_, F_OFD_SETLKW, &range);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    close(fd_);
    fd_ = -1;
  }
}

ConsolePresence::~ConsolePresence() {
  if (fd_ >= 0) close(fd_);
}

bool ConsoleRunsOn(std::string_view dir) {
  const int fd = OpenDirectory(dir);
  if (fd < 0) return false;
  // Whether an exclusive lock could be taken: a console's shared one is in
  // its way.
  struct flock range = PresenceRange(F_WRLCK);
  const bool runs = fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  close(fd);
  return runs;
}
