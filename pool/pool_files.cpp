/*
 * Builds the names and paths of a pool's files and finds them in a directory whatever their letter
 * case. Both lookups list the directory and compare upper-cased names: FindPoolFile settles on one
 * spelling to open, while FindSpellingClash reports two spellings of one file. No state is kept
 * between calls, so each lookup sees the directory as it is then.
 */
#include "pool/pool_files.h"

#include "pool/pix_import.h"
#include "pool/pool_write.h"

#include <algorithm>
#include <vector>

#include "platform/directory.h"
#include "platform/text.h"

std::string RoundDataFileName(int round) {
  if (round <= 0) return kFieldFileName;
  return "ROUND" + IntText(round) + ".DAT";
}

std::string PoolPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path(dir);
  // back() needs a path that is not empty, which the return above ensures. "p" and "p/" both give
  // "p/FIELD.DAT".
  if (path.back() != '/') path += '/';
  return path.append(name);
}

bool IsPoolDataName(std::string_view base) {
  std::string upper = UpCaseString(base);
  if (upper == kFieldFileName || upper == kWeightsFileName || upper == kPicksFileName ||
      upper == kSynonymsFileName || upper == kGamesFileName || upper == kFinalFileName ||
      upper == kHistoryFileName || upper == kPrizesFileName)
    return true;
  // The length is tested first, so upper[5] exists: 5 letters, 1 digit and 4 characters of ".DAT"
  // make 10.
  if (upper.size() == 10 && upper.rfind("ROUND", 0) == 0 && upper[5] >= '1' && upper[5] <= '6' &&
      upper.compare(6, 4, ".DAT") == 0)
    return true;
  // The import's journal and its claimed files hold entries too.
  auto ends_with = [&upper](std::string_view end) {
    // Without the size test first, the unsigned subtraction would wrap for a name shorter than the
    // ending.
    return upper.size() >= end.size() && upper.compare(upper.size() - end.size(), end.size(), end) == 0;
  };
  return upper == kPixJournalName || upper == kPoolChangeJournalName || ends_with(kPixExtension) ||
         ends_with(kPixClaimSuffix);
}

PoolFileLookup FindPoolFile(std::string_view dir, std::string_view name) {
  PoolFileLookup lookup;
  const std::string wanted = UpCaseString(name);
  for (const std::string& entry : ListDirectory(std::string(dir))) {
    if (entry.size() != wanted.size() || UpCaseString(entry) != wanted) continue;
    // The first spelling listed is kept, so the choice between two nonstandard ones rests on the
    // order of ListDirectory. The exact name displaces it whenever it comes: field.dat, then
    // FIELD.DAT, ends with FIELD.DAT in `found` and field.dat in `second`.
    if (lookup.found.empty()) {
      lookup.found = entry;
    } else if (entry == name) {
      lookup.second = lookup.found;
      lookup.found = entry;
    } else if (lookup.second.empty()) {
      lookup.second = entry;
    }
  }
  lookup.path = PoolPath(dir, lookup.found.empty() ? name : std::string_view(lookup.found));
  return lookup;
}

std::string PoolFilePath(std::string_view dir, std::string_view name) {
  return FindPoolFile(dir, name).path;
}

std::optional<std::pair<std::string, std::string>> FindSpellingClash(std::string_view dir) {
  std::optional<std::pair<std::string, std::string>> clash;
  std::vector<std::pair<std::string, std::string>> names;  // upper-cased, as found
  for (const std::string& entry : ListDirectory(std::string(dir))) {
    if (IsPoolDataName(entry)) names.emplace_back(UpCaseString(entry), entry);
  }
  // Sorting by upper-cased name puts the spellings of one file side by side, so comparing
  // neighbours is enough.
  std::sort(names.begin(), names.end());
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].first != names[i - 1].first) continue;
    std::pair<std::string, std::string> pair(std::min(names[i - 1].second, names[i].second),
                                             std::max(names[i - 1].second, names[i].second));
    // The smallest pair is chosen by the real spellings, not the upper-cased sort order:
    // ROUND1.DAT with round1.dat comes before fIELD.DAT with field.dat, because 'R' sorts before
    // 'f'.
    if (!clash || pair < *clash) clash = pair;
  }
  return clash;
}
