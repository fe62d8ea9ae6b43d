/*
 * Claims .PIX files by renaming them, checks them on several threads, and keeps the journal by
 * which an interrupted batch is finished. The state that outlives a crash is all on disk: claimed
 * files, the journal and the picks file itself. FinishPixBatch reads the journal, checks the
 * claimed files anew to rebuild their entries, and has JudgeJournal compare these with the end of
 * the picks file. It then cuts off a partial write, deletes the files whose entries are in, and
 * lets the journal go or writes a smaller one, in that order.
 */
#include "pool/pix_import.h"

#include <algorithm>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "pool/parallel.h"
#include "pool/picks_file.h"
#include "pool/pix.h"

namespace {

constexpr char kJournalHeader[] = "TOURNIX PIX BATCH 1";
constexpr char kJournalEnd[] = "END";
// Below this many files a thread costs more than it saves.
constexpr size_t kFilesPerThread = 64;

// Takes the first line off `text` and returns it without its CR LF. When no CR LF is left, the
// whole rest is the line and `text` becomes empty; an empty `text` gives an empty line.
std::string_view NextLine(std::string_view& text) {
  size_t end = text.find("\r\n");
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
  return line;
}

// Takes digits only, no sign or blank. The limit of 18 digits keeps the value below 10^18, so
// neither it nor the sum of two such values overflows a long long.
bool ParseNumber(std::string_view s, long long& value) {
  if (s.empty() || s.size() > 18) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The threads for n files asked for `requested` (0: every core): one per
// kFilesPerThread files at most.
unsigned FileThreads(size_t n, unsigned requested) {
  // The division rounds up: 64 files get one thread at most, 65 get two.
  return static_cast<unsigned>(
      std::min<size_t>(PassThreads(requested), (n + kFilesPerThread - 1) / kFilesPerThread));
}

}  // namespace

std::string PixClaimName(std::string_view name, int attempt) {
  std::string claimed(name);
  if (attempt > 1) claimed += "~" + std::to_string(attempt);
  return claimed + kPixClaimSuffix;
}

// Undoes PixClaimName from the end: "a.pix~2.IMPORTING" loses the suffix, then "~2", which leaves
// "a.pix".
std::string PixNameOfClaim(std::string_view claimed) {
  const std::string_view suffix = kPixClaimSuffix;
  if (claimed.size() <= suffix.size() || claimed.substr(claimed.size() - suffix.size()) != suffix)
    return "";
  std::string_view name = claimed.substr(0, claimed.size() - suffix.size());
  size_t tilde = name.rfind('~');
  // Only a tilde with nothing but digits after it is a try number. In "AB~1.PIX" the extension
  // follows the digits, so that tilde stays part of the name.
  if (tilde != std::string_view::npos && tilde + 1 < name.size() &&
      name.find_first_not_of("0123456789", tilde + 1) == std::string_view::npos)
    name = name.substr(0, tilde);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  return UpCaseString(name.substr(dot)) == kPixExtension ? std::string(name) : "";
}

std::string_view PixFileCheck::PlayerLine() const {
  if (!player_line_read) return {};
  return std::string_view(text).substr(0, text.find("\r\n"));
}

// The views point into `text` and last only as long as it is unchanged. A pick read as an empty
// line still counts, since its CR LF keeps `rest` from being empty.
std::vector<std::string_view> PixFileCheck::Picks() const {
  std::vector<std::string_view> picks;
  std::string_view rest = text;
  if (player_line_read) NextLine(rest);
  while (!rest.empty()) picks.push_back(NextLine(rest));
  return picks;
}

PixFileCheck CheckPixFile(const std::string& path, const Bracket& field) {
  PixFileCheck check;
  PixReader reader;
  check.open_error = reader.Open(path);
  if (check.open_error != 0) return check;
  std::string player;
  check.player_line_read = reader.ReadPlayerLine(player);
  // This stands when the player line cannot be read; a failed open has already returned with the
  // default kCannotOpen.
  check.result = PixFileCheck::Result::kScrewedUp;
  if (check.player_line_read) {
    check.text.reserve(64 * 24);
    check.text.append(player).append("\r\n");
    Bracket picks;
    // Only round 0 is taken from `field`; the later rounds are filled from the file itself. With a
    // bracket of its own, each call can share the const `field` with other threads.
    picks[0] = field[0];
    check.result = PixFileCheck::Result::kFits;
    for (int r = 1; r <= kRounds && check.result == PixFileCheck::Result::kFits; ++r) {
      PixReader::Check round = reader.CheckRound(r, picks, [&](const PixGameCheck& game) {
        // Copied here because game.pick is valid only during this call. A rejected pick is added
        // too, so the last line shows what was refused.
        check.text.append(game.pick).append("\r\n");
        ++check.picks_read;
      });
      if (round == PixReader::Check::kRejected) check.result = PixFileCheck::Result::kScrewedUp;
      if (round == PixReader::Check::kIoFailure) {
        check.result = PixFileCheck::Result::kReadFailure;
        check.failure = reader.Failure();
      }
    }
  }
  reader.Close();
  return check;
}

std::vector<PixFileCheck> CheckPixFiles(const std::vector<std::string>& paths,
                                        const Bracket& field, unsigned threads) {
  std::vector<PixFileCheck> checks(paths.size());
  EachWork work;
  // Each call writes only its own element of a vector sized beforehand, so no lock is needed and
  // the results keep the order of `paths`.
  work.work = [&](size_t i, unsigned) { checks[i] = CheckPixFile(paths[i], field); };
  RunEach(paths.size(), FileThreads(paths.size(), threads), work);
  return checks;
}

std::string JournalText(const PixJournal& journal) {
  std::string text = std::string(kJournalHeader) + "\r\n" + std::to_string(journal.start) + "\r\n" +
                     std::to_string(journal.records.size()) + "\r\n";
  // The name comes last because it may hold blanks, while the two numbers cannot.
  for (const PixJournal::Record& r : journal.records)
    text += std::to_string(r.offset) + " " + std::to_string(r.length) + " " + r.claimed + "\r\n";
  return text + kJournalEnd + "\r\n";
}

std::optional<PixJournal> ParseJournal(std::string_view text) {
  PixJournal journal;
  long long count = 0;
  if (NextLine(text) != kJournalHeader || !ParseNumber(NextLine(text), journal.start) ||
      !ParseNumber(NextLine(text), count))
    return std::nullopt;
  // A count larger than the records present does no harm: the first line without two blanks, such
  // as END or an empty one, ends the parse.
  for (long long i = 0; i < count; ++i) {
    std::string_view line = NextLine(text);
    // Only the first two blanks divide the line. In "138 7 name with blanks.PIX.IMPORTING" they
    // are at 3 and 5, and all after 5 is the name.
    size_t a = line.find(' ');
    size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    PixJournal::Record r;
    if (b == std::string_view::npos || !ParseNumber(line.substr(0, a), r.offset) ||
        !ParseNumber(line.substr(a + 1, b - a - 1), r.length) || b + 1 >= line.size())
      return std::nullopt;
    r.claimed = std::string(line.substr(b + 1));
    journal.records.push_back(std::move(r));
  }
  // END must come right after the counted records with nothing behind it, so a count that is too
  // small is refused as well.
  if (NextLine(text) != kJournalEnd || !text.empty()) return std::nullopt;
  return journal;
}

// Needs one item in `entries` for each record, in the same order. A record without an entry lands
// in neither result list, but it can still prevent a cut.
PixRecovery JudgeJournal(const PixJournal& journal,
                         const std::vector<std::optional<std::string>>& entries,
                         long long tail_offset, std::string_view tail) {
  PixRecovery recovery;
  const long long tail_end = tail_offset + static_cast<long long>(tail.size());
  auto in_file = [&](const PixJournal::Record& r, const std::string& entry) {
    return r.offset >= tail_offset && r.offset + r.length <= tail_end &&
           static_cast<long long>(entry.size()) == r.length &&
           tail.substr(static_cast<size_t>(r.offset - tail_offset), entry.size()) == entry;
  };
  std::vector<bool> added(journal.records.size(), false);
  for (size_t i = 0; i < journal.records.size(); ++i)
    added[i] = entries[i] && in_file(journal.records[i], *entries[i]);
  // A write cut short leaves the first entries of the batch whole and a
  // beginning of the next: that beginning goes.
  size_t first_missing = journal.records.size();
  // Records below journal.start come from earlier batches, whose append was complete; only this
  // batch can have left a partial write.
  for (size_t i = 0; i < journal.records.size(); ++i) {
    if (journal.records[i].offset >= journal.start && !added[i]) {
      first_missing = i;
      break;
    }
  }
  if (first_missing < journal.records.size()) {
    const long long at = journal.records[first_missing].offset;
    std::string missing;
    bool whole = true;
    // A cut needs every record from here on to have its entry and to be missing from the file. If
    // one is gone or already in, what follows `at` cannot be shown to be a torn write, and nothing
    // is cut.
    for (size_t i = first_missing; i < journal.records.size(); ++i) {
      if (!entries[i] || added[i]) {
        whole = false;
        break;
      }
      missing += *entries[i];
    }
    // With records at 4, 7 and 10 and the file "old\naaabb", `at` is 7, tail_end 9 and `missing`
    // "bbbccc". The two bytes "bb" begin `missing`, so the file is cut to 7. Bytes that differ, or
    // more of them than `missing` has, stay untouched.
    if (whole && at >= tail_offset && at < tail_end && tail_end - at <= static_cast<long long>(missing.size()) &&
        missing.compare(0, static_cast<size_t>(tail_end - at),
                        tail.substr(static_cast<size_t>(at - tail_offset))) == 0)
      recovery.cut_to = at;
  }
  for (size_t i = 0; i < journal.records.size(); ++i) {
    if (!entries[i]) continue;
    (added[i] ? recovery.added : recovery.not_added).push_back(journal.records[i].claimed);
  }
  return recovery;
}

int ClaimPixFile(std::string_view dir, const std::string& name, std::string& claimed) {
  int code = kDosFileExists;
  // Only a taken name leads to another try; any other code ends the loop at once. After 100 taken
  // names the caller gets kDosFileExists.
  for (int attempt = 1; attempt <= 100 && code == kDosFileExists; ++attempt) {
    claimed = PixClaimName(name, attempt);
    code = RenameNoReplace(PoolPath(dir, name), PoolPath(dir, claimed));
  }
  if (code != 0) claimed.clear();
  return code;
}

std::vector<int> ClaimPixFiles(std::string_view dir, const std::vector<std::string>& names,
                               std::vector<std::string>& claimed) {
  // One after the other: renames in one directory wait for each other in the
  // file system, and threads only add to that (measured).
  std::vector<int> codes(names.size());
  claimed.assign(names.size(), "");
  for (size_t i = 0; i < names.size(); ++i) codes[i] = ClaimPixFile(dir, names[i], claimed[i]);
  return codes;
}

int ReleasePixFile(std::string_view dir, const std::string& claimed) {
  return RenameNoReplace(PoolPath(dir, claimed), PoolPath(dir, PixNameOfClaim(claimed)));
}

int WritePixJournal(std::string_view dir, const PixJournal& journal) {
  return WriteFileDurably(PoolPath(dir, kPixJournalName), JournalText(journal));
}

std::vector<std::string> DeleteImportedPixFiles(std::string_view dir,
                                                const std::vector<std::string>& claimed) {
  std::vector<int> codes(claimed.size());
  EachWork work;
  work.work = [&](size_t i, unsigned) { codes[i] = DeleteFile(PoolPath(dir, claimed[i])); };
  RunEach(claimed.size(), FileThreads(claimed.size(), 0), work);
  std::vector<std::string> failed;
  for (size_t i = 0; i < claimed.size(); ++i)
    if (codes[i] != 0) failed.push_back(claimed[i]);
  // The deletions must be on disk before the journal goes. Otherwise a crash could bring claimed
  // files back with no journal to tell that their entries are already in, and they would be added
  // twice.
  SyncDirectory(std::string(dir));
  if (failed.empty()) DeleteFile(PoolPath(dir, kPixJournalName));
  return failed;
}

namespace {

// No journal, one that cannot be read and one that does not parse all give nothing, but only the
// last is deleted.
std::optional<PixJournal> ReadJournal(std::string_view dir) {
  std::string text;
  const std::string path = PoolPath(dir, kPixJournalName);
  if (!FileExists(path)) return std::nullopt;
  if (!ReadBytesAt(path, 0, 1 << 26, text)) return std::nullopt;
  std::optional<PixJournal> journal = ParseJournal(text);
  // A journal cut short was being written: no batch had begun.
  if (!journal) DeleteFile(path);
  return journal;
}

}  // namespace

PixBatchFinish FinishPixBatch(std::string_view dir, const Bracket& field) {
  PixBatchFinish finish;
  std::optional<PixJournal> journal = ReadJournal(dir);
  if (!journal) return finish;
  std::vector<std::string> paths;
  for (const PixJournal::Record& r : journal->records) paths.push_back(PoolPath(dir, r.claimed));
  std::vector<PixFileCheck> checks = CheckPixFiles(paths, field);
  std::vector<std::optional<std::string>> entries(checks.size());
  long long from = journal->start;
  for (size_t i = 0; i < checks.size(); ++i) {
    // A file that is gone or no longer passes the check leaves its entry empty. The journal holds
    // only offset and length, so the bytes to compare must come from the file.
    if (checks[i].result == PixFileCheck::Result::kFits) entries[i] = checks[i].text;
    // Waiting records of earlier batches lie before journal->start. With start 138 and a waiting
    // record at 128, the tail is read from 128 so that both can be judged.
    from = std::min(from, journal->records[i].offset);
  }
  const std::string picks = PoolFilePath(dir, kPicksFileName);
  std::string tail;
  // A picks file that does not exist leaves `tail` empty, so no record counts as added. A failed
  // read returns before anything is deleted, and the journal stays for another attempt.
  if (FileExists(picks) && !ReadBytesAt(picks, from, 1LL << 40, tail)) {
    finish.failure = {kReadError, kPicksFileName};
    return finish;
  }
  PixRecovery recovery = JudgeJournal(*journal, entries, from, tail);
  if (recovery.cut_to >= 0) {
    // The cut comes before the deletions because DeleteImportedPixFiles may remove the journal,
    // and without it the partial entry could no longer be found.
    if (!CutFileTo(picks, recovery.cut_to)) {
      finish.failure = {kWriteError, kPicksFileName};
      return finish;
    }
    finish.cut = true;
  }
  // Called even when nothing was added: with an empty list it just removes the journal, whose work
  // is then done.
  finish.not_removed = DeleteImportedPixFiles(dir, recovery.added);
  for (const std::string& name : recovery.added)
    if (std::find(finish.not_removed.begin(), finish.not_removed.end(), name) ==
        finish.not_removed.end())
      finish.removed.push_back(name);
  // Those not added are imported again by this scan, as claimed files left
  // behind; the journal keeps only the added files still there.
  if (!finish.not_removed.empty()) {
    PixJournal kept;
    for (const PixJournal::Record& r : journal->records) {
      if (std::find(finish.not_removed.begin(), finish.not_removed.end(), r.claimed) ==
          finish.not_removed.end())
        continue;
      finish.waiting.push_back(r);
      // The start moves past the end of the last kept entry, so each kept record counts as one of
      // an earlier batch and can never be the place of a cut.
      kept.start = std::max(kept.start, r.offset + r.length);
    }
    kept.records = finish.waiting;
    if (WritePixJournal(dir, kept) != 0) finish.failure = {kWriteError, kPixJournalName};
  }
  return finish;
}
