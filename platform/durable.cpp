// Syncs, small whole-file writes and the raw operations of batched appends.
#include "platform/durable.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/errors.h"

namespace {

// Wraps the POSIX calls for writing, syncing, renaming, reading and locking files. Writers go
// through WriteAllBytes and SyncFile, and readers through OpenRegularFile, which turns away
// anything but regular files. Error conventions differ: some functions return DOS codes, others
// raw errno values or a bool, so callers must know which they hold. The sync observer is told of a
// sync just before it is tried.
std::function<void(SyncKind, const std::string&)> g_sync_observer;

}  // namespace

void SetSyncObserverForTesting(std::function<void(SyncKind, const std::string&)> observer) {
  g_sync_observer = std::move(observer);
}

bool SyncFile(int fd, const std::string& name) {
  if (g_sync_observer) g_sync_observer(SyncKind::kFile, name);
  // EINVAL and EROFS mean that the descriptor cannot be synced at all, which counts as success.
  return fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

std::string DirectoryOfPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Best effort: a directory that cannot be opened or synced is passed over silently, so callers
// learn nothing of it.
void SyncDirectory(const std::string& dir) {
  const std::string name = dir.empty() ? "." : dir;
  if (g_sync_observer) g_sync_observer(SyncKind::kDirectory, name);
  int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int WriteFileDurably(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorFromErrno(errno, path);
  bool ok = WriteAllBytes(fd, bytes.data(), bytes.size());
  int err = errno;
  ok = ok && SyncFile(fd, path);
  ok = close(fd) == 0 && ok;
  if (!ok) return DosErrorFromErrno(err ? err : EIO, path);
  // Syncing a file does not cover its directory entry, so a newly created name needs this second
  // sync.
  SyncDirectory(DirectoryOfPath(path));
  return 0;
}

// False means only that the file could not be opened. A range past the end is shortened: offset 90
// and length 20 in a 100-byte file give 10 bytes.
bool ReadBytesAt(const std::string& path, long long offset, long long length, std::string& bytes) {
  bytes.clear();
  int fd;
  if (OpenRegularFile(path, fd) != 0) return false;
  struct stat st;
  if (fstat(fd, &st) == 0 && offset < st.st_size) {
    long long want = std::min(length, static_cast<long long>(st.st_size) - offset);
    bytes.resize(static_cast<size_t>(want));
    size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, offset + got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // Drops the unread tail if the file shrank or a read failed.
    bytes.resize(got);
  }
  close(fd);
  return true;
}

bool CutFileTo(const std::string& path, long long size) {
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Waits until other holders of the lock let go; a signal only restarts the wait.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Only ever shortens: ftruncate would pad a smaller file with zeros. A file already within size
  // succeeds untouched.
  if (ok && st.st_size > size) ok = ftruncate(fd, size) == 0 && SyncFile(fd, path);
  close(fd);  // releases the lock
  return ok;
}

int RenameNoReplaceErrno(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link fails on a taken name.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  // The file now has both names. If the old one cannot be removed, the new one is taken back, with
  // errno saved first because unlink may overwrite it.
  if (unlink(from.c_str()) != 0) {
    int err = errno;
    unlink(to.c_str());
    return err;
  }
  return 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  int err = RenameNoReplaceErrno(from, to);
  return err == 0 ? 0 : DosErrorFromErrno(err, from);
}

// Returns a raw errno value, unlike RenameNoReplace, which returns a DOS code.
int RenameReplacing(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

// Creates a new file named prefix, 16 random hex digits, suffix. On success name holds the file
// name without dir; the result is 0 or an errno value. The directory itself is not synced here.
int WriteAside(const std::string& dir, const std::string& prefix, const std::string& suffix,
               const std::string& bytes, std::string& name, bool sync) {
  static const char kDigits[] = "0123456789abcdef";
  const std::string in = dir.empty() || dir == "." ? "" : dir + "/";
  for (int attempt = 0; attempt < 10; ++attempt) {
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != sizeof random) return errno;
    name = prefix;
    for (unsigned char byte : random) {
      name += kDigits[byte >> 4];
      name += kDigits[byte & 15];
    }
    name += suffix;
    const std::string path = in + name;
    // O_EXCL makes a taken name fail instead of overwriting it, and the loop then draws another,
    // up to ten times.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    bool ok = WriteAllBytes(fd, bytes.data(), bytes.size()) && (!sync || SyncFile(fd, path));
    int err = ok ? 0 : errno;
    // A close error counts only if nothing failed earlier, so the first cause is reported.
    if (close(fd) != 0 && ok) err = errno;
    if (err != 0) {
      unlink(path.c_str());
      name.clear();
      return err;
    }
    return 0;
  }
  name.clear();
  return EEXIST;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// -1 sets a missing or non-regular file apart from an empty one, which gives 0.
long long RegularFileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

int OpenRegularFile(const std::string& path, int& fd) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the type check. The
  // flag is cleared again once the file is known to be regular.
  fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, path);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    fd = -1;
    return kDosAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) close(fd_);
}

int ReadOnlyFile::Open(const std::string& path) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (int code = OpenRegularFile(path, fd_); code != 0) return code;
  struct stat st;
  // The size is taken once at opening and does not follow later growth.
  size_ = fstat(fd_, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  return 0;
}

// Returns fewer bytes than asked at the end of the file, and -1 on an error. pread leaves the file
// position alone.
long long ReadOnlyFile::ReadAt(char* out, size_t length, long long offset) const {
  size_t got = 0;
  while (got < length) {
    ssize_t n = pread(fd_, out + got, length - got, static_cast<off_t>(offset) + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long long>(got);
}

DirectoryLock::DirectoryLock(const std::string& dir) {
  fd_ = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  int rc;
  // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
  while ((rc = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    // Read before close, which may change errno. Only a lock held elsewhere sets busy_; other
    // failures leave it alone.
    busy_ = errno == EWOULDBLOCK;
    close(fd_);
    fd_ = -1;
  }
}

DirectoryLock::~DirectoryLock() {
  // Closing the descriptor releases the lock.
  if (fd_ >= 0) close(fd_);
}

// Continues after partial writes and signals. On false, errno still holds the cause, and part of
// the data may already be written.
bool WriteAllBytes(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
