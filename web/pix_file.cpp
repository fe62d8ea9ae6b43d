#include "web/pix_file.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/text.h"
#include "pool/pix.h"
#include "pool/pool_write.h"

namespace web {
namespace {

// Placements of this process are serialised, so that two submissions in the
// same hundredth take consecutive names instead of racing for one.
std::mutex g_place_mutex;

std::string InDir(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

std::set<std::string> UpperNames(const std::string& dir) {
  std::set<std::string> names;
  for (const std::string& name : ListDirectory(dir)) names.insert(UpCaseString(name));
  return names;
}

std::string Failure(const std::string& what, int err) { return what + ": " + std::strerror(err); }

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

// The names taken are listed first; one taken after that (by another
// program) is met by the exclusive placement, and the next name is tried.
PlaceResult PlaceLocked(const std::string& dir, const std::string& bytes, TimeOfDay now,
                        const std::string& avoid = "") {
  PlaceResult result;
  std::set<std::string> taken = UpperNames(dir);
  if (!avoid.empty()) taken.insert(UpCaseString(avoid));
  // A synced file under a temporary name that no *.PIX search matches.
  std::string tmp;
  if (int err = WriteAside(dir, ".web-", ".PIX.tmp", bytes, tmp); err != 0) {
    result.error = Failure("write", err);
    return result;
  }
  TimeOfDay t = now;
  for (long tries = 0; tries < kHundredthsPerDay; ++tries, t = NextHundredth(t)) {
    std::string name = PixFileNameAt(t);
    if (taken.count(name)) continue;
    int err = RenameNoReplaceErrno(InDir(dir, tmp), InDir(dir, name));
    if (err == EEXIST) continue;  // made by another program in the meantime
    if (err != 0) {
      result.error = Failure("place " + name, err);
      RemoveFile(InDir(dir, tmp));
      return result;
    }
    SyncDirectory(dir);
    result.name = name;
    return result;
  }
  RemoveFile(InDir(dir, tmp));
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
  std::lock_guard<std::mutex> lock(g_place_mutex);
  // The pool's lock, and what a crash left finished, before anything.
  PoolWrite held(dir);
  if (std::string refused = WriteRefused(held); !refused.empty()) return {"", refused};
  return PlaceLocked(dir, bytes, now);
}

PlaceResult ReplacePixFile(const std::string& dir, const std::string& name,
                           const std::string& bytes, TimeOfDay now) {
  if (!IsPixName(name)) return {"", "not a .PIX name"};
  PlaceResult result;
  std::lock_guard<std::mutex> lock(g_place_mutex);
  // The pool's lock, and what a crash left finished, before anything.
  PoolWrite held(dir);
  if (std::string refused = WriteRefused(held); !refused.empty()) {
    result.error = refused;
    return result;
  }
  // Renamed first, so that option F, which lists *.PIX, can no longer
  // start on the old bracket while the new one is placed.
  const std::string claimed = "." + name + ".old";
  if (int err = RenameNoReplaceErrno(InDir(dir, name), InDir(dir, claimed)); err != 0) {
    result.error = err == ENOENT ? "imported" : Failure("rename " + name, err);
    return result;
  }
  // A new name: option F may have opened the old file already and
  // removes it by name once added, which must not take the new one.
  result = PlaceLocked(dir, bytes, now, name);
  if (result.error.empty()) {
    RemoveFile(InDir(dir, claimed));
  } else {
    RenameReplacing(InDir(dir, claimed), InDir(dir, name));
  }
  SyncDirectory(dir);
  return result;
}

}  // namespace web
