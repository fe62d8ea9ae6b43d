// pix_import.h: importing many .PIX files at once, safely: each file is
// claimed (renamed to a name that no longer ends in .PIX) before it is read,
// all files are read and checked in parallel, the accepted entries are
// appended to TOURNIX.DAT in one write, and a short journal of that batch
// lets the next import finish one that a crash cut short, so that no entry
// is lost and none is added twice. Nothing is printed; the console shows the
// checks file by file from what CheckPixFiles returns.
//
// A claimed file is "<name>.IMPORTING" ("<name>~2.IMPORTING" and on when
// that is taken). The journal, written and synced before the append, holds
// where the batch begins in TOURNIX.DAT and, per claimed file, where its
// entry lies; the claimed files are deleted only once the append is synced.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pool/pool_files.h"
#include "pool/tournament.h"

inline constexpr char kPixClaimSuffix[] = ".IMPORTING";
inline constexpr char kPixJournalName[] = "PIXBATCH.JNL";

// The claimed name of `name`, try `attempt` (1, 2, ...).
std::string PixClaimName(std::string_view name, int attempt);
// The .PIX name that a claimed name stands for; "" when `claimed` is no
// claimed name.
std::string PixNameOfClaim(std::string_view claimed);

// What reading and checking one .PIX file found.
struct PixFileCheck {
  enum class Result { kCannotOpen, kScrewedUp, kFits, kReadFailure };
  Result result = Result::kCannotOpen;
  int open_error = 0;  // kCannotOpen: the DOS code of the failed open
  // The lines read, each ended by CR LF: the player line (unless its read
  // failed), then each pick read, the last being the rejected one when the
  // file is screwed up. For kFits exactly the entry to append.
  std::string text;
  int picks_read = 0;
  bool player_line_read = false;
  IoFailure failure;  // kReadFailure: where a pick line could not be read

  // The player line and the picks read, as views into `text`.
  std::string_view PlayerLine() const;
  std::vector<std::string_view> Picks() const;
};

// Reads and checks one file against the field (round 0 of `field`): the
// player line, then the picks round by round, each one of the two teams
// the file's own picks of the round before send to its game; stops at the
// first that is not. Cost: the first 64 lines of the file.
PixFileCheck CheckPixFile(const std::string& path, const Bracket& field);
// CheckPixFile for every path, on up to `threads` threads (0: one per core);
// the results in the order of `paths`.
std::vector<PixFileCheck> CheckPixFiles(const std::vector<std::string>& paths,
                                        const Bracket& field, unsigned threads = 0);

// The journal of a batch.
struct PixJournal {
  struct Record {
    std::string claimed;  // the claimed file's name
    long long offset = 0;  // where its entry lies in TOURNIX.DAT
    long long length = 0;
  };
  long long start = 0;  // the size of TOURNIX.DAT before the batch
  std::vector<Record> records;  // the batch's entries in file order; records
                                // of earlier batches that still wait come first
};
std::string JournalText(const PixJournal& journal);
// The journal, or nothing when the text is not one whole journal (a crash
// while it was written, before the batch could begin).
std::optional<PixJournal> ParseJournal(std::string_view text);

// What the journal of a batch cut short means for each of its files.
struct PixRecovery {
  std::vector<std::string> added;     // in TOURNIX.DAT: the claimed file is to go
  std::vector<std::string> not_added;  // to be imported again
  long long cut_to = -1;  // TOURNIX.DAT ends in part of the batch: cut it back here
};
// Judges each record whose file is still there (`entries[i]`, the entry
// that record i's file makes, or nothing when the file is gone or no longer
// a valid entry) against `tail`, the bytes of TOURNIX.DAT from
// `tail_offset` on. A record whose entry is at its offset is added. From
// the first batch record that is not, if what follows in the file is only a
// beginning of the entries still missing, it is cut off.
PixRecovery JudgeJournal(const PixJournal& journal,
                         const std::vector<std::optional<std::string>>& entries,
                         long long tail_offset, std::string_view tail);

// Claims the .PIX file `name` of `dir`: renames it to its first free claimed
// name, which needs the right to delete it. Returns 0 or the DOS code of the
// failed rename; `claimed` gets the new name.
int ClaimPixFile(std::string_view dir, const std::string& name, std::string& claimed);
// ClaimPixFile for each name; the codes and `claimed` names in the order of
// `names`. Cost: one rename per file.
std::vector<int> ClaimPixFiles(std::string_view dir, const std::vector<std::string>& names,
                               std::vector<std::string>& claimed);
// Gives a claimed file its .PIX name back; 0 or a DOS code (the name is
// taken: kDosFileExists), the file then staying claimed.
int ReleasePixFile(std::string_view dir, const std::string& claimed);

// Writes the journal of `dir` durably; 0 or a DOS code.
int WritePixJournal(std::string_view dir, const PixJournal& journal);
// Deletes the claimed files whose entries are in TOURNIX.DAT, syncs the
// directory, and then removes the journal, unless a file could not be
// deleted: the journal then stays, so the next import deletes it instead of
// adding it again. Returns the claimed names that could not be deleted.
std::vector<std::string> DeleteImportedPixFiles(std::string_view dir,
                                                const std::vector<std::string>& claimed);

// What finishing a batch that a crash cut short did.
struct PixBatchFinish {
  std::vector<std::string> removed;      // claimed files already added, now deleted
  std::vector<std::string> not_removed;  // already added, but they could not be deleted
  std::vector<PixJournal::Record> waiting;  // their records, for the next journal
  bool cut = false;                      // TOURNIX.DAT lost the part of an entry
  IoFailure failure;                     // code 0 unless TOURNIX.DAT could not be read or cut
};
// Finishes the batch of `dir`'s journal, if there is one: judges each of its
// claimed files by JudgeJournal, cuts TOURNIX.DAT back where a write was cut
// short, deletes the claimed files already added and then the journal (kept,
// with their records only, while one of them cannot be deleted). The claimed files not added stay
// claimed, to be imported again. Run it with the directory's lock held.
PixBatchFinish FinishPixBatch(std::string_view dir, const Bracket& field);
