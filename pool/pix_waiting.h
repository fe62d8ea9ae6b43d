// pix_waiting.h: the .PIX files waiting for option F as it finds them, what
// it would say of each, and its import made by another program
// (tournix-pool entry import): the same claims, checks, batch journal and
// one append as option F (pool/pix_import.h), so that every entry lands in
// TOURNIX.DAT exactly once and with the bytes option F would append.
// Nothing is printed. Cost: one read of the directory; the import reads the
// first 64 lines of each file, renames each twice at most and appends once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "pool/pix_import.h"
#include "pool/pool_files.h"
#include "pool/pool_write.h"
#include "pool/tournament.h"

struct WaitingPix {
  std::string name;     // the .PIX name, as option F shows it
  std::string claimed;  // the claimed name an import cut short left it under, or ""
  const std::string& OnDisk() const { return claimed.empty() ? name : claimed; }
};
// The files option F imports from `dir`: every *.PIX (in any letter case),
// and the claimed files an import cut short left behind, shown by their
// .PIX names, in name order (a claimed file before a .PIX of the same
// name). Claimed names in `skip` are left out.
std::vector<WaitingPix> ListWaitingPixFiles(std::string_view dir,
                                            const std::vector<std::string>& skip = {});

// Why option F would not add the file of `check`, in its words ("could not
// open for read", "it is screwed up") and where the file goes wrong ("in
// round 2 game 3 it has Duke playing Iona with the winner being Kansas"),
// checked against `field` (round 0); "" for a file that fits.
std::string PixRejection(const PixFileCheck& check, const Bracket& field);

// Every waiting file of `dir` (ListWaitingPixFiles, `skip` left out)
// checked against `field` as option F would check it, without claiming it.
struct WaitingChecks {
  std::vector<WaitingPix> files;
  std::vector<PixFileCheck> checks;  // by file; kCannotOpen for what is no file
};
WaitingChecks CheckWaitingPixFiles(std::string_view dir, const Bracket& field,
                                   const std::vector<std::string>& skip = {});

// The review of an import of `waiting` into the pool of `dir`: what it
// would do with each file, a line each ("16100635.PIX: \"Pat [131]\" to be
// added", "X.PIX: not added: it is screwed up ..."), and TOURNIX.DAT made
// when it is missing.
struct ImportReview {
  std::vector<std::string> lines;
  int fits = 0;  // the files that would be added
};
ImportReview ReviewImport(std::string_view dir, const WaitingChecks& waiting, const Bracket& field);

// A change that moves entries in TOURNIX.DAT must wait while the pool of
// `held` (recovered) keeps an option F journal: its files were added but
// their deletion failed, and the journal finds those entries by their place,
// so the next import would add moved ones again. Says so, naming the journal
// and the files ("POOL/PIXBATCH.JNL still lists imported files that could
// not be deleted (A.PIX)"); "" when there is no such journal.
std::string ImportedFilesLeftProblem(const PoolWrite& held);

struct PixImportOutcome {
  struct File {
    std::string name;    // the .PIX name
    std::string player;  // its player line, when it was read
    bool added = false;
    std::string reason;  // not added: why, in option F's words
  };
  std::vector<File> files;               // in the order of ListWaitingPixFiles
  std::vector<std::string> finished;     // .PIX names an earlier import added, removed now
  TextFile::AppendReport repair;         // what the append found at the end of TOURNIX.DAT
  bool created = false;                  // TOURNIX.DAT was made for the entries
  std::vector<std::string> not_deleted;  // claimed files added that could not be deleted
  std::optional<IoFailure> failure;      // a read or write that failed and ended the import
  int Added() const;
};
// Imports every waiting file of the pool of `held` (its lock taken, the
// pool recovered) against `field`: claims them, checks them all, appends
// the entries that fit in one write under the batch journal, deletes their
// files and gives the others back their names. With `create_picks_file`,
// a missing TOURNIX.DAT is made (option F asks first); else the entries
// are not added. The caller holds PixImportLock for the whole import.
PixImportOutcome ImportWaitingPixFiles(const PoolWrite& held, const Bracket& field,
                                       bool create_picks_file);
// What an import did, a line each: files an earlier import had added, the
// repair of TOURNIX.DAT's end, the file made, each file added or not and
// why, the claimed files that could not be deleted, and last the count
// added ("2 entries added to TOURNIX.DAT.").
std::vector<std::string> ImportReport(const PixImportOutcome& outcome);
