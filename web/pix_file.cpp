#include "web/pix_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/durable.h"
#include "platform/text.h"
#include "pool/pix.h"
#include "pool/pool_write.h"

namespace web {
namespace {

// Placements of this process are serialised, so that two submissions in the
// same hundredth take consecutive names instead of racing for one.
std::mutex g_place_mutex;

std::set<std::string> UpperNames(int dir_fd) {
  std::set<std::string> names;
  int fd = dup(dir_fd);
  if (fd < 0) return names;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return names;
  }
  rewinddir(d);
  while (dirent* e = readdir(d)) names.insert(UpCaseString(e->d_name));
  closedir(d);
  return names;
}

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  return s;
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// A synced file under a fresh temporary name ending in ".tmp".
std::string WriteTemporary(int dir_fd, const std::string& bytes, std::string& error) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != sizeof random) {
      error = Errno("getrandom");
      return "";
    }
    std::string tmp = ".web-" + Hex(random, sizeof random) + ".PIX.tmp";
    int fd = openat(dir_fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = Errno("create");
      return "";
    }
    bool ok = WriteAllBytes(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    if (!ok) error = Errno("write");
    if (close(fd) != 0 && ok) {
      ok = false;
      error = Errno("close");
    }
    if (!ok) {
      unlinkat(dir_fd, tmp.c_str(), 0);
      return "";
    }
    return tmp;
  }
  error = "no free temporary name";
  return "";
}

// Exclusive placement: link(), or a rename that never replaces where the
// file system has no hard links.
int PlaceExclusively(int dir_fd, const std::string& from, const std::string& to) {
  if (linkat(dir_fd, from.c_str(), dir_fd, to.c_str(), 0) == 0) {
    unlinkat(dir_fd, from.c_str(), 0);
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV) return errno;
  if (renameat2(dir_fd, from.c_str(), dir_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

PlaceResult PlaceLocked(int dir_fd, const std::string& bytes, TimeOfDay now,
                        const std::string& avoid = "") {
  PlaceResult result;
  std::string tmp = WriteTemporary(dir_fd, bytes, result.error);
  if (tmp.empty()) return result;
  std::set<std::string> taken = UpperNames(dir_fd);
  if (!avoid.empty()) taken.insert(UpCaseString(avoid));
  TimeOfDay t = now;
  for (long tries = 0; tries < kHundredthsPerDay; ++tries, t = NextHundredth(t)) {
    std::string name = PixFileNameAt(t);
    if (taken.count(name)) continue;
    int code = PlaceExclusively(dir_fd, tmp, name);
    if (code == EEXIST) continue;  // made by another program in the meantime
    if (code != 0) {
      errno = code;
      result.error = Errno("place " + name);
      unlinkat(dir_fd, tmp.c_str(), 0);
      return result;
    }
    fsync(dir_fd);
    result.name = name;
    return result;
  }
  unlinkat(dir_fd, tmp.c_str(), 0);
  result.error = "every name of the day is taken";
  return result;
}

// Why the pool's write path refuses this placement; "" when it may go on.
std::string WriteRefused(const PoolWrite& write) {
  if (write.Busy()) return write.BusyMessage();
  const IoFailure& failure = write.Recovered().failure;
  if (failure.code != 0)
    return "Runtime error " + std::to_string(failure.code) + " at " + failure.location + ".";
  return "";
}

bool IsPixName(const std::string& name) {
  if (name.size() != 12 || UpCaseString(name.substr(8)) != ".PIX") return false;
  for (int i = 0; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

}  // namespace

std::string PixBytes(const std::string& player_line, const std::array<std::string, kPicks>& picks) {
  std::string bytes = player_line + "\r\n";
  for (const std::string& pick : picks) bytes += pick + "\r\n";
  return bytes;
}

PlaceResult PlaceNewPixFile(const std::string& dir, const std::string& bytes, TimeOfDay now) {
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return {"", Errno("open " + dir)};
  PlaceResult result;
  {
    std::lock_guard<std::mutex> lock(g_place_mutex);
    // The pool's lock, and what a crash left finished, before anything.
    PoolWrite write(dir);
    result.error = WriteRefused(write);
    if (result.error.empty()) result = PlaceLocked(dir_fd, bytes, now);
  }
  close(dir_fd);
  return result;
}

PlaceResult ReplacePixFile(const std::string& dir, const std::string& name,
                           const std::string& bytes, TimeOfDay now) {
  if (!IsPixName(name)) return {"", "not a .PIX name"};
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return {"", Errno("open " + dir)};
  PlaceResult result;
  {
    std::lock_guard<std::mutex> lock(g_place_mutex);
    // The pool's lock, and what a crash left finished, before anything.
    PoolWrite write(dir);
    const std::string refused = WriteRefused(write);
    // Renamed first, so that option F, which lists *.PIX, can no longer
    // start on the old bracket while the new one is placed.
    const std::string claimed = "." + name + ".old";
    if (!refused.empty()) {
      result.error = refused;
    } else if (renameat2(dir_fd, name.c_str(), dir_fd, claimed.c_str(), RENAME_NOREPLACE) != 0) {
      result.error = errno == ENOENT ? "imported" : Errno("rename " + name);
    } else {
      // A new name: option F may have opened the old file already and
      // removes it by name once added, which must not take the new one.
      result = PlaceLocked(dir_fd, bytes, now, name);
      if (result.error.empty()) {
        unlinkat(dir_fd, claimed.c_str(), 0);
      } else {
        renameat(dir_fd, claimed.c_str(), dir_fd, name.c_str());
      }
      fsync(dir_fd);
    }
  }
  close(dir_fd);
  return result;
}

}  // namespace web
