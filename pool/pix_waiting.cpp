/*
 * Lists the picks files waiting in a pool directory, words the reason a file does not fit, and
 * imports those that do. The dry path is CheckWaitingPixFiles followed by ReviewImport, which
 * renames nothing. The real path is an Import object whose Run claims the files by renaming them,
 * checks the claimed copies, gives rejected ones their names back and appends the rest as one
 * batch. Both paths share ListWaitingPixFiles and PixRejection, so they agree on order and
 * wording. ImportReport turns the outcome into lines of text.
 */
#include "pool/pix_waiting.h"

#include <algorithm>
#include <cstdio>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace {

// The names of `dir` whose last extension is `extension` in any letter case.
std::vector<std::string> NamesWithExtension(std::string_view dir, std::string_view extension) {
  std::vector<std::string> names;
  const std::string wanted = UpCaseString(extension);
  for (std::string& name : ListDirectory(std::string(dir))) {
    const size_t dot = name.rfind('.');
    // A name that is nothing but an extension, such as ".PIX", has its last dot at 0 and is no
    // match.
    if (dot == std::string::npos || dot == 0) continue;
    // The dot is part of the comparison, and only the last extension counts:
    // "20000000.PIX.IMPORTING" is found by the claim suffix and not by .PIX, so no file is listed
    // twice.
    if (UpCaseString(std::string_view(name).substr(dot)) == wanted)
      names.push_back(std::move(name));
  }
  return names;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::vector<WaitingPix> ListWaitingPixFiles(std::string_view dir,
                                            const std::vector<std::string>& skip) {
  std::vector<WaitingPix> files;
  for (std::string& name : NamesWithExtension(dir, kPixExtension))
    files.push_back(WaitingPix{std::move(name), ""});
  for (std::string& claimed : NamesWithExtension(dir, kPixClaimSuffix)) {
    // The name shown drops the claim's additions: "40000000.PIX~2.IMPORTING" becomes
    // "40000000.PIX". An empty result means the file is no claim of a .PIX file, and it is passed
    // over.
    std::string name = PixNameOfClaim(claimed);
    // `skip` holds names as they are on disk, so it is compared with the claimed name and not with
    // the .PIX name.
    if (name.empty() || std::find(skip.begin(), skip.end(), claimed) != skip.end()) continue;
    files.push_back(WaitingPix{std::move(name), std::move(claimed)});
  }
  // Names compare byte by byte, so upper case sorts before lower case. Two claims of the same name
  // are equal here, and the stable sort keeps them in directory order.
  std::stable_sort(files.begin(), files.end(), [](const WaitingPix& a, const WaitingPix& b) {
    if (a.name != b.name) return a.name < b.name;
    return !a.claimed.empty() && b.claimed.empty();
  });
  return files;
}

std::string PixRejection(const PixFileCheck& check, const Bracket& field) {
  using Result = PixFileCheck::Result;
  switch (check.result) {
    case Result::kFits: return "";
    case Result::kCannotOpen: return "could not open for read";
    case Result::kReadFailure:
      return "could not be read (runtime error " + IntText(check.failure.code) + " at " +
             check.failure.location + ")";
    case Result::kScrewedUp: break;
  }
  // Without a player line there are no picks to replay, so this must come before the walk through
  // the games.
  if (!check.player_line_read) return "it is screwed up: its player line cannot be read";
  // The file's own bracket up to the pick that does not fit, as option F
  // shows its games.
  const std::vector<std::string_view> picks = check.Picks();
  Bracket bracket;
  bracket[0] = field[0];
  // k is the index of the current game's pick across all rounds. Each pick but the last is copied
  // into the bracket as a winner; the last is the one that failed. With 33 picks, k is 32 at round
  // 2 game 1, where 33 < 33 is false, so that game is reported.
  size_t k = 0;
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g, ++k) {
      const std::string where = "in round " + IntText(r) + " game " + IntText(g);
      if (k + 1 < picks.size()) {
        bracket[r][g] = picks[k];
        continue;
      }
      // Covers a file with no picks at all (k and the size both 0, so round 1 game 1 is named) and
      // one whose last pick is blank.
      if (k >= picks.size() || picks[k].empty()) return "it is screwed up: no pick " + where;
      // The two teams come from the round before, which is complete by now: the field for round 1,
      // the file's own picks after that.
      const GameTeams teams = TeamsOfGame(bracket, r, g);
      return "it is screwed up: " + where + " it has " + teams.first.str() + " playing " +
             teams.second.str() + " with the winner being " + Quoted(picks[k]);
    }
  }
  // Reached only when there are more picks than games, since otherwise the last pick returns
  // inside the loop.
  return "it is screwed up";
}

int PixImportOutcome::Added() const {
  return static_cast<int>(
      std::count_if(files.begin(), files.end(), [](const File& f) { return f.added; }));
}

namespace {

// One waiting file during an import. Its index in items_ is also its index in out_.files, so
// neither list may be reordered or shortened on its own.
struct Item {
  WaitingPix file;
  // The file is still there but its rename failed. Adding it would be wrong, as it could not be
  // taken away afterwards and would be added again.
  bool cannot_claim = false;
  PixFileCheck check;
};

// Serves a single import: Run fills the lists and is meant to be called once per object.
class Import {
 public:
  Import(std::string_view dir, const Bracket& field, bool create)
      : dir_(dir), field_(field), create_(create) {}
  PixImportOutcome Run(const PixBatchFinish& finish);

 private:
  void Claim();
  void Commit();
  // Gives the claimed file of item i back its .PIX name; the reason with
  // where it stays when that fails.
  void Release(size_t i, std::string reason);

  std::string dir_;
  // Held by reference, so the caller's field must outlive the object.
  const Bracket& field_;
  bool create_;
  std::vector<Item> items_;
  // Journal records of files that an earlier import added but that are still on disk. Commit
  // writes them again ahead of its own, so that they are not forgotten.
  std::vector<PixJournal::Record> waiting_;
  // Indexes into items_ of the files that fit, in the order their text is appended.
  std::vector<size_t> accepted_;
  PixImportOutcome out_;
};

// Files that already carry a claim from an import cut short keep it and are not renamed again.
void Import::Claim() {
  std::vector<std::string> names;
  // Maps each place in the shorter list of names back to its item, since codes and claimed names
  // come back in the order of `names`.
  std::vector<size_t> which;
  for (size_t i = 0; i < items_.size(); ++i) {
    // What cannot be opened as a file is never renamed.
    if (!items_[i].file.claimed.empty() || !IsRegularFile(PoolPath(dir_, items_[i].file.name)))
      continue;
    names.push_back(items_[i].file.name);
    which.push_back(i);
  }
  std::vector<std::string> claimed;
  const std::vector<int> codes = ClaimPixFiles(dir_, names, claimed);
  for (size_t k = 0; k < which.size(); ++k) {
    Item& item = items_[which[k]];
    // On failure the claimed name stays empty, and cannot_claim decides which of two reasons Run
    // gives.
    if (codes[k] == 0) {
      item.file.claimed = claimed[k];
    } else {
      // A file gone meanwhile is one that could not be opened.
      item.cannot_claim = FileExists(PoolPath(dir_, item.file.name));
    }
  }
}

// Also accepts an item without a claim, for which only the reason is recorded. If the rename back
// fails, the claimed name is kept, and a later listing finds the file by it.
void Import::Release(size_t i, std::string reason) {
  Item& item = items_[i];
  if (!item.file.claimed.empty()) {
    if (ReleasePixFile(dir_, item.file.claimed) == 0)
      item.file.claimed.clear();
    else
      reason += "; left as " + item.file.claimed;
  }
  out_.files[i].reason = std::move(reason);
}

PixImportOutcome Import::Run(const PixBatchFinish& finish) {
  for (const std::string& claimed : finish.removed)
    out_.finished.push_back(PixNameOfClaim(claimed));
  // Files added earlier that still wait to be deleted.
  for (const PixJournal::Record& r : finish.waiting)
    if (FileExists(PoolPath(dir_, r.claimed))) waiting_.push_back(r);
  // Names in not_removed belong to files whose entries are already in the picks file. Listing them
  // would append those entries a second time.
  for (WaitingPix& file : ListWaitingPixFiles(dir_, finish.not_removed))
    items_.push_back(Item{std::move(file), false, {}});
  // Must precede the calls that follow, because Release and the loops below write to out_.files by
  // index.
  out_.files.resize(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) out_.files[i].name = items_[i].file.name;
  Claim();
  std::vector<std::string> paths;
  std::vector<size_t> checked;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].file.claimed.empty()) continue;
    paths.push_back(PoolPath(dir_, items_[i].file.claimed));
    checked.push_back(i);
  }
  // Checks run on the claimed names, after the renames, so what is checked is the copy this import
  // holds.
  std::vector<PixFileCheck> checks = CheckPixFiles(paths, field_);
  for (size_t k = 0; k < checked.size(); ++k) items_[checked[k]].check = std::move(checks[k]);
  // Declared outside the loop because the clean-up after it starts where the loop stopped: at the
  // file whose read failed, or at the end, where nothing is left to release.
  size_t i = 0;
  for (; i < items_.size(); ++i) {
    Item& item = items_[i];
    if (item.cannot_claim) {
      out_.files[i].reason = "cannot be removed, so not added";
      continue;
    }
    if (item.file.claimed.empty()) {
      out_.files[i].reason = "could not open for read";
      continue;
    }
    if (item.check.player_line_read) out_.files[i].player = std::string(item.check.PlayerLine());
    if (item.check.result == PixFileCheck::Result::kReadFailure) {
      // The files before it are added, as option F adds them.
      out_.failure = item.check.failure;
      break;
    }
    if (item.check.result == PixFileCheck::Result::kFits)
      accepted_.push_back(i);
    else
      Release(i, PixRejection(item.check, field_));
  }
  for (size_t rest = i; rest < items_.size(); ++rest)
    if (!items_[rest].file.claimed.empty())
      Release(rest, "not added: the import ended at a failed read");
  if (!accepted_.empty()) Commit();
  return out_;
}

// Appends the text of all accepted files as one record, with the journal written during the
// append. The files are deleted only after the picks file has closed without an error, so a
// failure before that still has every file to give back.
void Import::Commit() {
  const std::string path = PoolFilePath(dir_, kPicksFileName);
  TextFile picks;
  if (picks.Append(path) != 0) {
    // Exclusive: a file that is there but could not be opened keeps its entries.
    if (!create_ || picks.CreateNew(path) != 0) {
      for (size_t i : accepted_) Release(i, "not added, there is no picks file");
      accepted_.clear();
      return;
    }
    out_.created = true;
  }
  std::string batch;
  PixJournal journal;
  journal.records = waiting_;
  // The index of this batch's first record, after those carried over from earlier imports.
  const size_t carried = journal.records.size();
  for (size_t i : accepted_) {
    batch += items_[i].check.text;
    // Offset and length are filled in later, once the append knows where it starts.
    journal.records.push_back({items_[i].file.claimed, 0, 0});
  }
  try {
    out_.repair = picks.AppendRecord(
        [&] { picks.Write(batch); },
        [&](long long start) {
          journal.start = start;
          // Each entry starts where the one before it ends. With a start of 1000 and texts of 700
          // and 650 bytes, the records get offsets 1000 and 1700.
          long long offset = start;
          for (size_t k = 0; k < accepted_.size(); ++k) {
            PixJournal::Record& r = journal.records[carried + k];
            r.offset = offset;
            r.length = static_cast<long long>(items_[accepted_[k]].check.text.size());
            offset += r.length;
          }
          // A journal that cannot be written is thrown as a write error, so it ends in the same
          // handler as a failed append.
          if (WritePixJournal(dir_, journal) != 0)
            throw RuntimeError::Io(kWriteError, kPixJournalName);
        });
    picks.Close();
  } catch (const RuntimeError& e) {
    // The append was cut off again: every file gets its name back, and a
    // journal of nothing but this batch goes.
    picks.Abandon();
    // An interruption goes on to the caller before any file is renamed back, so claims and journal
    // stay as they are.
    if (e.IsInterruption()) throw;
    out_.failure = IoFailure{e.ExitStatus(), e.Location()};
    for (size_t i : accepted_) Release(i, "not added: the write failed");
    accepted_.clear();
    // With older records waiting the journal must stay: it is what keeps their files from being
    // added again.
    if (waiting_.empty()) std::remove(PoolPath(dir_, kPixJournalName).c_str());
    return;
  }
  for (size_t i : accepted_) out_.files[i].added = true;
  // Takes in the carried records too, so files left by earlier imports get another try at deletion
  // and may show up in not_deleted.
  std::vector<std::string> claimed;
  for (const PixJournal::Record& r : journal.records) claimed.push_back(r.claimed);
  // The journal stays for what could not be deleted: the next import
  // deletes it instead of adding it again.
  out_.not_deleted = DeleteImportedPixFiles(dir_, claimed);
}

}  // namespace

PixImportOutcome ImportWaitingPixFiles(const PoolWrite& held, const Bracket& field,
                                       bool create_picks_file) {
  // The recovery made when the pool was taken tells Run which files of the last batch are gone and
  // which remain.
  return Import(held.Dir(), field, create_picks_file).Run(held.Recovered().batch);
}

WaitingChecks CheckWaitingPixFiles(std::string_view dir, const Bracket& field,
                                   const std::vector<std::string>& skip) {
  WaitingChecks waiting;
  waiting.files = ListWaitingPixFiles(dir, skip);
  std::vector<std::string> paths;
  std::vector<size_t> which;
  for (size_t i = 0; i < waiting.files.size(); ++i) {
    const std::string path = PoolPath(dir, waiting.files[i].OnDisk());
    // What is not a regular file keeps the default check that the resize below gives it, so both
    // lists stay the same length.
    if (!IsRegularFile(path)) continue;
    paths.push_back(path);
    which.push_back(i);
  }
  std::vector<PixFileCheck> checks = CheckPixFiles(paths, field);
  waiting.checks.resize(waiting.files.size());
  for (size_t k = 0; k < which.size(); ++k) waiting.checks[which[k]] = std::move(checks[k]);
  return waiting;
}

ImportReview ReviewImport(std::string_view dir, const WaitingChecks& waiting,
                          const Bracket& field) {
  ImportReview review;
  for (size_t i = 0; i < waiting.files.size(); ++i) {
    const std::string reason = PixRejection(waiting.checks[i], field);
    // Adds 1 for an empty reason, which means the file fits.
    review.fits += reason.empty();
    review.lines.push_back(waiting.files[i].name + ": " +
                           (reason.empty() ? Quoted(waiting.checks[i].PlayerLine()) + " to be added"
                                           : "not added: " + reason));
  }
  // Mentioned only when something fits, because an import with no accepted file never opens or
  // makes the picks file.
  if (review.fits > 0 && FindPoolFile(dir, kPicksFileName).found.empty())
    review.lines.push_back(std::string(kPicksFileName) + " is not there: it will be made");
  return review;
}

namespace {

// Gives at most one sentence, with cut lines before an added line end, and "" when nothing was
// repaired.
std::string RepairText(const TextFile::AppendReport& report) {
  const std::string file = kPicksFileName;
  if (report.empty_lines_cut == 1) return file + " ended in an empty line; it was removed.";
  if (report.empty_lines_cut > 1)
    return file + " ended in " + IntText(report.empty_lines_cut) +
           " empty lines; they were removed.";
  if (report.line_end_added) return file + " lacked its last line end; it was added.";
  return "";
}

}  // namespace

std::vector<std::string> ImportReport(const PixImportOutcome& outcome) {
  std::vector<std::string> lines;
  for (const std::string& name : outcome.finished)
    lines.push_back(name + " had been added before; it is removed now.");
  if (const std::string repair = RepairText(outcome.repair); !repair.empty())
    lines.push_back(repair);
  if (outcome.created) lines.push_back(std::string(kPicksFileName) + " was made.");
  for (const PixImportOutcome::File& file : outcome.files) {
    lines.push_back(file.name + ": " +
                    (file.added ? Quoted(file.player) + " added" : "not added: " + file.reason));
  }
  for (const std::string& claimed : outcome.not_deleted)
    lines.push_back("WARNING: unable to delete " + claimed +
                    "; it has been added, so remove it from the pool's directory.");
  lines.push_back(IntText(outcome.Added()) + (outcome.Added() == 1 ? " entry" : " entries") +
                  " added to " + kPicksFileName + ".");
  return lines;
}

std::string ImportedFilesLeftProblem(const PoolWrite& held) {
  // Looks at the disk now, while the names below come from the recovery. With no names the text
  // simply has no list in brackets.
  if (FindPoolFile(held.Dir(), kPixJournalName).found.empty()) return "";
  std::string files;
  for (const std::string& name : held.Recovered().batch.not_removed)
    files += (files.empty() ? "" : ", ") + name;
  return PoolPath(held.Dir(), kPixJournalName) +
         " still lists imported files that could not be deleted" +
         (files.empty() ? std::string() : " (" + files + ")");
}
