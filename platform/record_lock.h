// record_lock.h: the shared record lock of a directory (an open file
// description's fcntl lock on its first byte), apart from the flock that
// platform/pool_io.h takes on the same directory, and the look for one. A
// directory opens for reading only, so no process can take the exclusive
// record lock; a look says whether one could, that is whether any shared
// one is held. The lock goes with the process however it ends.
#pragma once

#include <string>

class SharedRecordLock {
 public:
  // Takes the lock of `dir` ("" the current one), waiting while it cannot
  // be had. Where the directory cannot be opened or its file system has no
  // such locks, none is held.
  explicit SharedRecordLock(const std::string& dir);
  ~SharedRecordLock();
  SharedRecordLock(const SharedRecordLock&) = delete;
  SharedRecordLock& operator=(const SharedRecordLock&) = delete;

 private:
  int fd_ = -1;
};

// True when some open file description holds the shared lock of `dir`.
bool SharedRecordLockHeld(const std::string& dir);
