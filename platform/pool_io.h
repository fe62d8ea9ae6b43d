// pool_io.h: the raw file operations of the pool's write path
// (pool/pool_write.h): the lock of a directory that waits a while and says
// who holds it, files written aside whole, renamed and removed, and the
// identity of a file (device, inode, size, time) by which a program sees
// that another one changed it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Takes the exclusive flock of the directory `dir` ("" the current one),
// trying again until `wait` has passed. Returns the descriptor that holds
// it; -1 with `busy` true when another process held it all along, -1 with
// `busy` false when the directory cannot be opened or its file system has
// no locks.
int LockDirectory(const std::string& dir, std::chrono::milliseconds wait, bool& busy);
// Lets the lock of LockDirectory go (closes `fd`; -1 does nothing).
void UnlockDirectory(int fd);
// Who holds the flock of `dir`, as "tournix-pool (pid 4242)": the process
// that the kernel's list of locks (/proc/locks) names for the directory's
// device and inode, with the name of its program; "another program" when
// the list does not say.
std::string DirectoryLockHolder(const std::string& dir);

// The file that writing to `path` in place reaches: symbolic links are
// followed, also to a target that does not exist yet.
std::string FollowLinks(const std::string& path);
// 0 when `path` may be written in place by this user (or does not exist),
// else kDosAccessDenied (a directory, a read-only file).
int CheckWritableInPlace(const std::string& path);

// Creates (or truncates) `path` for writing, with the mode and, where
// allowed, the owner of `like` when that exists, else 0666 less the umask.
// Returns 0 and the descriptor in `fd`, or a DOS error code. With
// `owner_only`, the file is this user's, mode 0600, whatever `like` is.
int CreateFileLike(const std::string& path, const std::string& like, int& fd,
                   bool owner_only = false);
// Closes a descriptor of CreateFileLike; false when that failed.
bool CloseFile(int fd);
// Renames `from` over `to`, replacing it; 0 or a DOS error code.
int RenameOver(const std::string& from, const std::string& to);
// Removes the name `path`; 0 (also when it was not there) or a DOS code.
int RemoveName(const std::string& path);

// What a program that read a file sees of it: when any of these differ, the
// file was replaced, written or removed since.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentifyFile(const std::string& path);

// The exclusive flock of a lock file `path`, made if need be, taken without
// waiting. Returns its descriptor; -1 with `busy` true when another process
// holds it, -1 with `busy` false when the file cannot be made (a directory
// that cannot be written) or the file system has no locks. A file removed
// by its holder in the meantime is made again, so two processes never both
// hold one.
int LockFile(const std::string& path, bool& busy);
// Removes the lock file of LockFile and lets its lock go (-1 does nothing).
void UnlockFile(int fd, const std::string& path);
