// durable.h: making what was written survive a crash or a power cut, and
// the few raw file operations that a batch of appends and its journal need:
// syncing a file or a directory, writing a small file whole, reading bytes at
// an offset, cutting a file back, renaming without replacing, and the lock
// that lets one process at a time work on a directory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Writes all `size` bytes to `fd`, going on after interruptions; false on a
// failure (errno says which).
bool WriteAllBytes(int fd, const char* data, size_t size);

// Syncs an open file (fsync); false when that failed. Files that cannot be
// synced (a pipe, a terminal) count as synced.
bool SyncFile(int fd, const std::string& name);
// Syncs a directory, so that files created, renamed or deleted in it stay
// so; "" is the current directory. A directory that cannot be opened is
// left alone.
void SyncDirectory(const std::string& dir);
// The directory part of a path: "." for a bare name.
std::string DirectoryOfPath(const std::string& path);

enum class SyncKind { kFile, kDirectory };
// Test hook: `observer` hears of every sync, its kind and the name of the
// file or directory, before it is made; null stops it.
void SetSyncObserverForTesting(std::function<void(SyncKind, const std::string&)> observer);

// Writes `bytes` as the whole content of `path`, creating or truncating it,
// syncs it and its directory. Returns 0 or a DOS error code.
int WriteFileDurably(const std::string& path, const std::string& bytes);
// Up to `length` bytes of `path` from `offset` on (fewer at its end); false
// when it cannot be read.
bool ReadBytesAt(const std::string& path, long long offset, long long length, std::string& bytes);
// Cuts `path` back to `size` bytes under the file's exclusive lock and syncs
// it; false when that failed. A file already that short is left as it is.
bool CutFileTo(const std::string& path, long long size);
// Renames `from` to `to` only if no file has that name; returns 0 or a DOS
// error code (kDosFileExists when the name is taken).
int RenameNoReplace(const std::string& from, const std::string& to);
// True when `path` names a regular file (a symbolic link counts as what it
// points to).
bool IsRegularFile(const std::string& path);

// The exclusive lock of a directory, taken without waiting, held while the
// object lives. Busy() is true when another process holds it; where the
// file system has no locks, none is held and Busy() is false.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& dir);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  bool Busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};
