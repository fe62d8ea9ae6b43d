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
// The one exclusive placement: renames `from` to `to` only if no file has
// that name (a rename that never replaces, else a hard link and the removal
// of `from`); returns 0 or a DOS error code (kDosFileExists when the name is
// taken, and `from` stays).
int RenameNoReplace(const std::string& from, const std::string& to);
// As RenameNoReplace, with the errno of a failure (EEXIST: the name is taken).
int RenameNoReplaceErrno(const std::string& from, const std::string& to);
// Renames `from` over `to`, replacing it; 0 or the errno of the failure.
int RenameReplacing(const std::string& from, const std::string& to);
// Writes `bytes` aside as a new file of `dir` named `prefix`, 16 random hex
// digits and `suffix`, and syncs it unless `sync` is false (the sync seam
// hears it): 0 and `name` (without the directory), or the errno of the
// failure, and nothing stays. Put in place with RenameNoReplace, then
// SyncDirectory.
int WriteAside(const std::string& dir, const std::string& prefix, const std::string& suffix,
               const std::string& bytes, std::string& name, bool sync = true);
// Removes the file `path`; 0 or the errno of the failure.
int RemoveFile(const std::string& path);
// True when `path` names a regular file (a symbolic link counts as what it
// points to).
bool IsRegularFile(const std::string& path);
// The size of the regular file `path`, or -1 when it is none.
long long RegularFileSize(const std::string& path);

// Opens `path` for reading into `fd` (close-on-exec): 0 or a DOS error code.
// A FIFO would block the open until a writer came, a device such as
// /dev/zero would give a line without end: the open never waits, and only a
// regular file opens (anything else is access denied, as a directory on DOS).
int OpenRegularFile(const std::string& path, int& fd);

// A regular file open for reading at any offset, from any thread at once.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  // As OpenRegularFile.
  int Open(const std::string& path);
  long long Size() const { return size_; }
  // Up to `length` bytes from `offset` on, going on after interruptions: the
  // bytes read (fewer at the end of the file), or -1 for a failed read.
  long long ReadAt(char* out, size_t length, long long offset) const;

 private:
  int fd_ = -1;
  long long size_ = 0;
};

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
