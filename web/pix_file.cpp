#include "web/pix_file.h"

#include <mutex>
#include <set>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "pool/pix.h"

namespace web {
namespace {

// Placements of this process are serialised, so that two submissions in the
// same hundredth take consecutive names instead of racing for one.
std::mutex g_place_mutex;

std::set<std::string> UpperNames(const std::string& dir) {
  std::set<std::string> names;
  for (const std::string& name : ListDirectory(dir)) names.insert(UpCaseString(name));
  return names;
}

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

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

// The names taken are listed first; one taken after that (by a program
// that does not take the pool's lock) makes the change fail before it is
// committed, and the next name is tried.
PlaceResult PlaceLocked(const PoolWrite& held, const std::string& bytes, TimeOfDay now,
                        const std::string& old, const PixPlacement& with) {
  const std::string& dir = held.Dir();
  if (std::string refused = WriteRefused(held); !refused.empty()) return {"", refused};
  if (with.check) {
    if (std::string refused = with.check(); !refused.empty()) return {"", refused};
  }
  std::set<std::string> taken = UpperNames(dir);
  if (!old.empty()) taken.insert(UpCaseString(old));
  TimeOfDay t = now;
  for (long tries = 0; tries < kHundredthsPerDay; ++tries, t = NextHundredth(t)) {
    const std::string name = PixFileNameAt(t);
    if (taken.count(name)) continue;
    PoolChange change(dir);
    change.Create(name, bytes);
    if (!old.empty()) change.Remove(old);
    if (with.also) with.also(change, name);
    const int code = change.Commit(held);
    if (code == kDosFileExists) continue;  // made by another program in the meantime
    if (code != 0) return {"", "place " + name + ": DOS error " + std::to_string(code)};
    return {name, ""};
  }
  return {"", "every name of the day is taken"};
}

}  // namespace

std::string PixBytes(const std::string& player_line, const std::array<std::string, kPicks>& picks) {
  std::string bytes = player_line + "\r\n";
  for (const std::string& pick : picks) bytes += pick + "\r\n";
  return bytes;
}

PlaceResult PlaceNewPixFile(const std::string& dir, const std::string& bytes, TimeOfDay now,
                            const PixPlacement& with) {
  std::lock_guard<std::mutex> lock(g_place_mutex);
  // The pool's lock, and what a crash left finished, before anything.
  const PoolWrite held(dir);
  return PlaceLocked(held, bytes, now, "", with);
}

PlaceResult ReplacePixFile(const std::string& dir, const std::string& name,
                           const std::string& bytes, TimeOfDay now, const PixPlacement& with) {
  if (!IsPixName(name)) return {"", "not a .PIX name"};
  std::lock_guard<std::mutex> lock(g_place_mutex);
  const PoolWrite held(dir);
  // Option F lists and claims the files under this same lock: a file still
  // there now is still waiting, and stays so until the change is made.
  if (!held.Busy() && !FileExists(PoolFilePath(dir, name))) return {"", "imported"};
  return PlaceLocked(held, bytes, now, name, with);
}

std::vector<std::string> CleanWebLeftovers(const std::string& dir) {
  const PoolWrite held(dir);
  if (std::string refused = WriteRefused(held); !refused.empty()) return {refused};
  std::vector<std::string> said;
  PoolChange change(dir);
  const std::set<std::string> taken = UpperNames(dir);
  auto ends = [](const std::string& name, const std::string& end) {
    return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
  };
  for (const std::string& name : ListDirectory(dir)) {
    if (name.rfind(".web-", 0) == 0 && ends(name, ".PIX.tmp")) {
      change.Remove(name);
      continue;
    }
    const std::string pix = name.size() == 17 && name[0] == '.' && ends(name, ".old")
                                ? name.substr(1, 12)
                                : std::string();
    if (!IsPixName(pix)) continue;
    std::string bytes;
    if (taken.count(UpCaseString(pix)) ||
        !ReadBytesAt(PoolPath(dir, name), 0, RegularFileSize(PoolPath(dir, name)), bytes)) {
      said.push_back(name + " left as it is: a bracket set aside by a server killed meanwhile");
      continue;
    }
    change.Create(pix, bytes);
    change.Remove(name);
    said.push_back(pix +
                   " given back its name: a server killed while it replaced it had set it "
                   "aside");
  }
  if (const int code = change.Commit(held); code != 0)
    return {"could not put right what a killed server left: DOS error " + std::to_string(code)};
  return said;
}

}  // namespace web
