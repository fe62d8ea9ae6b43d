// The raw operations of the pool's write path.
#include "platform/pool_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/errors.h"

namespace {

constexpr int kMaxSymlinks = 40;

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

int LockDirectory(const std::string& dir, std::chrono::milliseconds wait, bool& busy) {
  busy = false;
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const auto until = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;  // no locks here
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) {
      busy = true;
      break;
    }
    // Short at first, as a writer holds the lock for a moment only.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, until - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  close(fd);
  return -1;
}

void UnlockDirectory(int fd) {
  if (fd >= 0) close(fd);
}

std::string DirectoryLockHolder(const std::string& dir) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return "another program";
  char device[64];
  snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
           static_cast<unsigned long long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1234 0 EOF"; "1: -> FLOCK ..."
    // is a process waiting for it.
    std::istringstream fields(line);
    std::string number, kind, advisory, access, pid, where;
    fields >> number >> kind;
    if (kind != "FLOCK") continue;
    fields >> advisory >> access >> pid >> where;
    if (where != device) continue;
    std::string program;
    std::ifstream comm("/proc/" + pid + "/comm");
    std::getline(comm, program);
    if (program.empty()) program = "a program";
    return program + " (pid " + pid + ")";
  }
  return "another program";
}

std::string FollowLinks(const std::string& path) {
  std::string name = path;
  for (int hops = 0; hops < kMaxSymlinks; ++hops) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t len = readlink(name.c_str(), target.data(), target.size() - 1);
    if (len <= 0) return name;
    std::string link(target.data(), static_cast<size_t>(len));
    size_t slash = name.rfind('/');
    if (link[0] != '/' && slash != std::string::npos) link = name.substr(0, slash + 1) + link;
    name = link;
  }
  return name;
}

int CheckWritableInPlace(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) return kDosAccessDenied;
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
    return kDosAccessDenied;
  return 0;
}

int CreateFileLike(const std::string& path, const std::string& like, int& fd, bool owner_only) {
  fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return DosErrorFromErrno(errno, path);
  struct stat st;
  if (owner_only) {
    fchmod(fd, 0600);  // made 0600, but an old file of that name may have kept its mode
  } else if (stat(like.c_str(), &st) == 0) {
    // Its owner where we may give it (its group where we are in it), then
    // its mode, which a change of owner clears of set-id bits.
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      const int ignored = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
      (void)ignored;  // else it is ours, as a copy this user made would be
    }
    fchmod(fd, st.st_mode & 07777);
  } else {
    fchmod(fd, 0666 & ~CurrentUmask());
  }
  return 0;
}

bool CloseFile(int fd) { return close(fd) == 0; }

int RenameOver(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : DosErrorFromErrno(errno, to);
}

int RemoveName(const std::string& path) {
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
  return DosErrorFromErrno(errno, path);
}

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity id;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

int LockFile(const std::string& path, bool& busy) {
  busy = false;
  for (int tries = 0; tries < 100; ++tries) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
      busy = errno == EWOULDBLOCK;
      close(fd);
      return -1;
    }
    // The holder before us removes the file before it lets go: ours must
    // still be the file of that name.
    struct stat held, named;
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return fd;
    close(fd);
  }
  return -1;
}

void UnlockFile(int fd, const std::string& path) {
  if (fd < 0) return;
  unlink(path.c_str());
  close(fd);
}
