// Option F: checking .PIX files against the field and adding them to the
// picks file.
//
// Each file is claimed first (renamed, which needs the right to delete it),
// then all are read and checked at once on every core; the screens follow
// file by file in name order from what the checks found. The accepted
// entries go into TOURNIX.DAT in one write, synced before the last file's
// "added" line is shown (the screen is painted only when a key is read, and
// every file's screen starts cleared, so no earlier "added" line is ever
// seen before that), and only then are the claimed files deleted. A journal
// written before the append lets the next writer of the pool, of any kind,
// finish a batch that a crash cut short (pool/pool_write.h). The pool's
// lock is held while the files are claimed and while the batch is
// committed, never while a screen waits for a key; the import's own lock
// keeps a second option F away for the whole import.
#include "pool/pix_import.h"

#include <algorithm>

#include "console/console.h"
#include "entries/entries.h"
#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/pix.h"
#include "pool/pix_waiting.h"
#include "pool/pool_write.h"

TextFile PixFile;

namespace {

struct PixItem {
  std::string name;     // the .PIX name, as shown
  std::string claimed;  // its claimed name once claimed (or left claimed)
  bool cannot_claim = false;
  PixFileCheck check;
};

// One import: the files in name order, the batch and what is left over.
class PixImport {
 public:
  explicit PixImport(std::vector<PixItem> items) : items_(std::move(items)) {}
  // With the journal's records of files added earlier that wait to be
  // deleted.
  void Carry(std::vector<PixJournal::Record> waiting) { waiting_ = std::move(waiting); }
  // Claims the files with `write` held, lets it go, then checks, shows
  // and commits them.
  void Run(std::unique_ptr<PoolWrite> write);
  // The files skipped or left in place, each with its reason.
  const std::vector<std::string>& Left() const { return left_; }

 private:
  void Claim();
  void Show(size_t i);
  void ShowGames(const PixItem& item);
  void Commit();
  void Release(PixItem& item, const std::string& reason);
  void ReleaseUncommitted();

  std::vector<PixItem> items_;
  std::vector<PixJournal::Record> waiting_;
  std::vector<size_t> accepted_;
  std::vector<std::string> left_;
  bool picks_open_ = false;
  bool committed_ = false;
  bool declined_ = false;  // the pool's lock was not had for the commit
};

void PixImport::Claim() {
  std::vector<std::string> names;
  std::vector<size_t> which;
  for (size_t i = 0; i < items_.size(); ++i) {
    // What cannot be opened as a file is never renamed.
    if (!items_[i].claimed.empty() || !IsRegularFile(items_[i].name)) continue;
    names.push_back(items_[i].name);
    which.push_back(i);
  }
  // Claiming is the long part of a large import, one rename a file: the last
  // row counts them.
  constexpr size_t kClaimsAtATime = 256;
  ProgressRow row("Claiming the .PIX files", "files", static_cast<int64_t>(names.size()));
  std::vector<std::string> claimed;
  std::vector<int> codes;
  for (size_t at = 0; at < names.size(); at += kClaimsAtATime) {
    const std::vector<std::string> some(
        names.begin() + at, names.begin() + std::min(names.size(), at + kClaimsAtATime));
    std::vector<std::string> some_claimed;
    const std::vector<int> some_codes = ClaimPixFiles("", some, some_claimed);
    claimed.insert(claimed.end(), some_claimed.begin(), some_claimed.end());
    codes.insert(codes.end(), some_codes.begin(), some_codes.end());
    if (names.size() > kClaimsAtATime) row.Show(static_cast<int64_t>(claimed.size()));
  }
  row.Clear();
  for (size_t k = 0; k < which.size(); ++k) {
    PixItem& item = items_[which[k]];
    item.claimed = claimed[k];
    // A file gone meanwhile is one that could not be opened.
    if (codes[k] != 0) item.cannot_claim = FileExists(item.name);
  }
}

void PixImport::Run(std::unique_ptr<PoolWrite> write) {
  Claim();
  // The screens may ask for keys: the pool is not held while they wait.
  write.reset();
  std::vector<std::string> paths;
  std::vector<size_t> checked;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].claimed.empty()) continue;
    paths.push_back(items_[i].claimed);
    checked.push_back(i);
  }
  try {
    std::vector<PixFileCheck> checks = CheckPixFiles(paths, Results);
    for (size_t k = 0; k < checked.size(); ++k) items_[checked[k]].check = std::move(checks[k]);
    for (size_t i = 0; i < items_.size(); ++i) Show(i);
    if (!accepted_.empty() && !committed_) Commit();
  } catch (...) {
    // Interrupted, or a read or the append failed: what was not committed
    // keeps its name, and a journal of nothing but this batch goes.
    ReleaseUncommitted();
    if (!committed_ && waiting_.empty()) DeleteFile(kPixJournalName);
    PicksFile.Abandon();
    throw;
  }
  if (picks_open_) PicksFile.Close();
}

void PixImport::Show(size_t i) {
  PixItem& item = items_[i];
  const std::string& name = item.name;
  ClrScr();
  WriteLn("  Processing PIX file " + name);
  if (item.cannot_claim) {
    WriteLn("  Skipping PIX file " + name + " - cannot be removed, so not added");
    left_.push_back("  " + name + " - cannot be removed, so not added");
    return;
  }
  if (item.claimed.empty() || item.check.result == PixFileCheck::Result::kCannotOpen) {
    WriteLn("  Skipping PIX file " + name + " - could not open for read");
    if (!item.claimed.empty())
      Release(item, "could not open for read");
    else
      left_.push_back("  " + name + " - could not open for read");
    PauseForKey();
    return;
  }
  PlayerName = std::string(item.check.PlayerLine());
  ShowGames(item);
  switch (item.check.result) {
    case PixFileCheck::Result::kReadFailure: {
      // The files before it are added, as they would have been one by one.
      const IoFailure failure = item.check.failure;
      if (!accepted_.empty()) Commit();
      if (picks_open_) PicksFile.Close();
      picks_open_ = false;
      ReleaseUncommitted();
      FailWith(failure);
    }
    case PixFileCheck::Result::kScrewedUp:
      WriteLn("  Skipping PIX file " + name + " - it is screwed up");
      Release(item, "it is screwed up");
      return;
    default: break;
  }
  if (!picks_open_) picks_open_ = OpenPicksFileForAppend();
  if (!picks_open_) {
    WriteLn("Could not create a new picks file");
    KeepRunning = false;
    Release(item, "not added, there is no picks file");
    return;
  }
  accepted_.push_back(i);
  if (i + 1 == items_.size()) Commit();
  WriteLn("  Player " + PlayerName.str() + (declined_ ? " NOT added" : " added") +
          " to picks file.");
}

namespace {

// True when `text` written from column 1 stays on its row and moves the
// cursor only forward: fewer than 80 bytes, none a control byte.
bool StaysOnItsRow(size_t prefix, std::initializer_list<std::string_view> pieces) {
  size_t length = prefix;
  for (std::string_view piece : pieces) {
    for (char c : piece)
      if (static_cast<unsigned char>(c) < 32) return false;
    length += piece.size();
  }
  return length < kScreenColumns;
}

}  // namespace

void PixImport::ShowGames(const PixItem& item) {
  const std::vector<std::string_view> picks = item.check.Picks();
  const bool rejects = item.check.result == PixFileCheck::Result::kScrewedUp;
  // Each game clears rows 3 to 5 and writes them again, and nothing is shown
  // between two games unless Debug pauses: where no line leaves its row, the
  // screen after the last game is the same whether the games before it were
  // written or not, so only the last is. Otherwise every game is written.
  bool every_game = Debug;
  for (int pass = 0; pass < 2; ++pass) {
    for (int s = 1; s <= kFieldSize; ++s) Picks[0][s] = Results[0][s];
    size_t k = 0;
    for (int r = 1; r <= kRounds && k < picks.size(); ++r) {
      for (int g = 1; g <= GamesInRound(r) && k < picks.size(); ++g, ++k) {
        const TeamName& first = Picks[r - 1][2 * g - 1];
        const TeamName& second = Picks[r - 1][2 * g];
        const bool last = k + 1 == picks.size();
        if (pass == 0) {
          every_game = every_game ||
                       !StaysOnItsRow(2 + 5 + 9, {PlayerName.str(), first.str(), second.str()}) ||
                       !StaysOnItsRow(24, {picks[k]}) ||
                       (last && rejects && !StaysOnItsRow(40, {PlayerName.str()}));
        } else if (every_game || last) {
          Answer = std::string(picks[k]);
          GotoXY(1, 3);
          ClrEol();
          WriteLn("  In round " + IntText(r) + " game " + IntText(g) + ",");
          ClrEol();
          WriteLn("  " + PlayerName.str() + " has " + first.str() + " playing " + second.str());
          ClrEol();
          WriteLn("  with the winner being " + Answer.str());
          if (last && rejects) {
            ClrEol();
            WriteLn("  This makes no sense to me - rejecting " + PlayerName.str());
            return;
          }
          if (Debug) PauseForKey();
        }
        if (!(last && rejects)) Picks[r][g] = std::string(picks[k]);
      }
    }
  }
  if (!picks.empty()) Answer = std::string(picks.back());
}

void PixImport::Commit() {
  std::unique_ptr<PoolWrite> write = LockPoolForWrite();
  if (!write) {
    declined_ = true;
    for (size_t i : accepted_)
      left_.push_back("  " + items_[i].name + " - not added, another program held the pool");
    accepted_.clear();
    ReleaseUncommitted();
    return;
  }
  std::string batch;
  PixJournal journal;
  // Files added earlier that still wait to be deleted, unless the pool's
  // recovery deleted them meanwhile.
  for (const PixJournal::Record& r : waiting_)
    if (FileExists(r.claimed)) journal.records.push_back(r);
  const size_t carried = journal.records.size();
  for (size_t i : accepted_) {
    batch += items_[i].check.text;
    journal.records.push_back({items_[i].claimed, 0, 0});
  }
  const TextFile::AppendReport report = PicksFile.AppendRecord(
      [&] { PicksFile.Write(batch); },
      [&](long long start) {
        journal.start = start;
        long long offset = start;
        for (size_t k = 0; k < accepted_.size(); ++k) {
          PixJournal::Record& r = journal.records[carried + k];
          r.offset = offset;
          r.length = static_cast<long long>(items_[accepted_[k]].check.text.size());
          offset += r.length;
        }
        if (WritePixJournal("", journal) != 0) throw RuntimeError::Io(kWriteError, kPixJournalName);
      });
  // From here the entries are in TOURNIX.DAT, synced: a failure before
  // this point cut them off again, and their files get their names back.
  committed_ = true;
  ShowRepair(report);
  std::vector<std::string> claimed;
  for (const PixJournal::Record& r : journal.records) claimed.push_back(r.claimed);
  for (const std::string& failed : DeleteImportedPixFiles("", claimed)) {
    // A file carried from an earlier batch is already listed as one that
    // cannot be deleted.
    if (std::find(claimed.begin(), claimed.begin() + static_cast<ptrdiff_t>(carried), failed) !=
        claimed.begin() + static_cast<ptrdiff_t>(carried))
      continue;
    // The journal stays: the next option F deletes it instead of adding it.
    left_.push_back("WARNING: Unable to delete " + failed + ".");
    left_.push_back("         Since it has been added to the database,");
    left_.push_back("         you should remove it from this directory.");
  }
}

void PixImport::Release(PixItem& item, const std::string& reason) {
  if (!item.claimed.empty() && ReleasePixFile("", item.claimed) == 0) {
    item.claimed.clear();
    left_.push_back("  " + item.name + " - " + reason);
  } else if (!item.claimed.empty()) {
    left_.push_back("  " + item.name + " - " + reason + "; left as " + item.claimed);
  }
}

void PixImport::ReleaseUncommitted() {
  for (size_t i = 0; i < items_.size(); ++i) {
    PixItem& item = items_[i];
    if (item.claimed.empty()) continue;
    if (committed_ && std::find(accepted_.begin(), accepted_.end(), i) != accepted_.end()) continue;
    if (ReleasePixFile("", item.claimed) == 0) item.claimed.clear();
  }
}

// The files to import, as every importer lists them (ListWaitingPixFiles).
std::vector<PixItem> ListPixFiles(const std::vector<std::string>& skip) {
  std::vector<PixItem> items;
  for (WaitingPix& file : ListWaitingPixFiles("", skip))
    items.push_back(PixItem{std::move(file.name), std::move(file.claimed), false, {}});
  return items;
}

}  // namespace

void ShowRepair(const TextFile::AppendReport& report) {
  if (report.empty_lines_cut == 1) {
    WriteLn(std::string("  ") + kPicksFileName + " ended in an empty line; it was removed.");
  } else if (report.empty_lines_cut > 1) {
    WriteLn(std::string("  ") + kPicksFileName + " ended in " + IntText(report.empty_lines_cut) +
            " empty lines; they were removed.");
  } else if (report.line_end_added) {
    WriteLn(std::string("  ") + kPicksFileName + " lacked its last line end; it was added.");
  }
}

void ImportPixFiles() {
  ClrScr();
  WriteLn("  Scanning for PIX files in the current directory...");
  WriteLn();
  // One import at a time in a directory: another's claimed files are not
  // left behind by a crash.
  PixImportLock lock("");
  if (lock.Busy()) {
    WriteLn("  Another tournix is adding PIX files here; try again when it is done.");
    return;
  }
  // The pool's lock finishes a batch that a crash cut short, as every
  // writer's does; it is held while the files are listed and claimed.
  std::unique_ptr<PoolWrite> write = LockPoolForWrite();
  if (!write) return;
  std::vector<std::string> finished;
  const PixBatchFinish finish = write->Recovered().batch;
  for (const std::string& claimed : finish.removed)
    finished.push_back("  " + PixNameOfClaim(claimed) +
                       " had been added before; it is removed now.");
  PixImport import(ListPixFiles(finish.not_removed));
  import.Carry(finish.waiting);
  import.Run(std::move(write));
  std::vector<std::string> lines = finished;
  for (const std::string& claimed : finish.not_removed)
    lines.push_back("  " + PixNameOfClaim(claimed) + " was added, but cannot be deleted (" +
                    claimed + ").");
  lines.insert(lines.end(), import.Left().begin(), import.Left().end());
  if (lines.empty()) return;
  WriteLn();
  WriteLn("  PIX files not added or left in place:");
  for (const std::string& line : lines) WriteLn(line);
}

void ImportPixFile(const std::string& name) {
  PixImportLock lock("");
  std::unique_ptr<PoolWrite> write = LockPoolForWrite();
  if (!write) return;
  PixImport import({PixItem{name, "", false, {}}});
  import.Run(std::move(write));
}
