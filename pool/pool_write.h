// pool_write.h: the one way every writer changes a pool: the console's
// options, tournix-pool's commands and the web server.
//
// 1. The lock. A writer takes the pool's lock (PoolWriteLock: an exclusive
//    flock on the pool directory itself) only for the moment it writes,
//    never while it waits for a person. Another writer waits for it up to
//    kPoolLockWait, then gives up and says which program holds it (program
//    and pid, as the kernel's own list of locks names the holder). The lock
//    of TOURNIX.DAT that every append takes stays as it is, inside this one.
// 2. Recovery. Right after taking the lock, before anything else, a writer
//    finishes or undoes what a writer killed earlier left unfinished
//    (RecoverPool): a change of several files (its journal, below) and an
//    option F batch (PIXBATCH.JNL, pool/pix_import.h), whose entries cut
//    short are cut off TOURNIX.DAT before anything is appended after them.
//    PoolWrite does both: lock, then recovery.
// 3. Changes. A file is replaced or created whole through PoolChange, or an
//    entry appended with TextFile::AppendRecord (whole, synced, under the
//    file's lock). A PoolChange of one or many files is all or nothing: a
//    crash at any step leaves the pool as it was before or as it is after,
//    and the next writer of any kind (its RecoverPool) completes it.
//
// The journal of a change, POOLCHNG.JNL in the pool directory, lines ended
// by CR LF:
//     TOURNIX POOL CHANGE 1
//     PREPARED                (or COMMITTED)
//     <number of steps>
//     REPLACE <path>          (a file replaced, or created where none was)
//     CREATE <path>           (a file that must not exist)
//     REMOVE <path>
//     APPEND <offset> <length> <path>   (AppendToPool: a record appended)
//     END
// <path> is the file's path relative to the pool directory (the spelling
// the file has there, past its symbolic links); each new content waits in
// "<dir of path>/.<base of path>.TOURNIX-NEW". Commit writes the journal
// PREPARED, writes and syncs every new content aside, replaces the journal
// by one that says COMMITTED (the moment the change is made), renames each
// new content into place and removes what goes, syncs the directories,
// and removes the journal. RecoverPool undoes a PREPARED journal (the
// contents aside are deleted) and completes a COMMITTED one (each content
// still aside is renamed into place, each file to go is removed, and a
// record appended but not whole is cut off again).
//
// Nothing here prints. Failures are values: DOS error codes as the opens of
// platform/text_file.h give them, IoFailure for a failed read or write.
// Cost: the lock and a recovery that finds nothing are one open, one flock
// and two directory look-ups; a change costs one write, one sync and one
// rename per file plus three syncs of the journal and directory.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pool_io.h"
#include "platform/text_file.h"
#include "pool/pix_import.h"
#include "pool/pool_files.h"

inline constexpr char kPoolChangeJournalName[] = "POOLCHNG.JNL";
inline constexpr char kPoolChangeSuffix[] = ".TOURNIX-NEW";
inline constexpr std::chrono::milliseconds kPoolLockWait{5000};

// How long a writer waits for the lock: kPoolLockWait, unless a test set it.
std::chrono::milliseconds PoolLockWait();
// Test seam: the wait of every lock taken from now on (a short one, so that
// no test sleeps for seconds); a negative value puts kPoolLockWait back.
void SetPoolLockWaitForTesting(std::chrono::milliseconds wait);

// The pool's lock, held while the object lives.
class PoolWriteLock {
 public:
  // Takes the lock of `dir` ("" the current directory), waiting up to
  // `wait` while another process holds it. Where the directory cannot be
  // opened or its file system has no locks, none is held and the writer
  // goes on as before (Busy() is false).
  explicit PoolWriteLock(std::string_view dir, std::chrono::milliseconds wait = PoolLockWait());
  ~PoolWriteLock();
  PoolWriteLock(const PoolWriteLock&) = delete;
  PoolWriteLock& operator=(const PoolWriteLock&) = delete;

  // True when another process held the lock for the whole wait: nothing may
  // be written.
  bool Busy() const { return busy_; }
  // Busy(): who holds the lock, as "tournix-pool (pid 4242)"; "another
  // program" when the system does not say.
  const std::string& Holder() const { return holder_; }
  // Lets the lock go before the object ends.
  void Release();

 private:
  int fd_ = -1;
  bool busy_ = false;
  std::string holder_;
};

// What RecoverPool found and did.
struct PoolRecovery {
  bool change_completed = false;  // a committed change was completed
  bool change_undone = false;     // a change that had not been committed was undone
  PixBatchFinish batch;           // what finishing an option F batch did
  IoFailure failure;              // code 0 unless a file could not be read or written
};

// Finishes or undoes what a writer cut short in `dir`: first a change of
// several files (its journal), then an option F batch, whose claimed files
// are judged against the field in FIELD.DAT. Run it with the lock held,
// before writing anything. Cost when nothing is left: two look-ups.
PoolRecovery RecoverPool(std::string_view dir);

// True when a change's journal is in `dir`: a change is being committed now,
// or one was cut short. Cost: one look-up.
bool PoolChangePending(std::string_view dir);

// The lock taken and the pool recovered: what every writer does first.
class PoolWrite {
 public:
  explicit PoolWrite(std::string_view dir, std::chrono::milliseconds wait = PoolLockWait());
  // Busy(): nothing was recovered and nothing may be written.
  bool Busy() const { return lock_.Busy(); }
  const std::string& Holder() const { return lock_.Holder(); }
  // Busy(): one line saying so, for any program to show:
  // "The pool is being changed by tournix-pool (pid 4242); try again when it is done."
  std::string BusyMessage() const;
  const PoolRecovery& Recovered() const { return recovered_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  PoolWriteLock lock_;
  PoolRecovery recovered_;
};

// What every reader of a pool calls before it reads, so that it never reads
// half a change: when a change's journal is there (PoolChangePending), the
// pool's lock is taken and let go again (PoolWrite), which waits for a
// writer at work to finish, or completes or undoes a change a killed writer
// left. Where another program holds the lock for the whole wait, or the
// recovery cannot write (a pool the reader may not change), the files are
// read as they are, and check reports the journal. Cost: one look-up when
// there is none.
void SettlePoolForReading(std::string_view dir);

// A change of one or more files of one pool, made all at once by Commit.
// Names are the pool's standard names (FIELD.DAT, ROUND3.DAT, TOURNIX.DAT,
// 12345678.PIX) or any other base name in the directory; each is looked up
// in any letter case (FindPoolFile), so an existing file keeps its spelling.
class PoolChange {
 public:
  explicit PoolChange(std::string_view dir);
  // `name` gets `bytes` as its whole content: replaced if it is there
  // (keeping its mode and, where allowed, its owner; through a symbolic
  // link the file it leads to), else created.
  void Replace(std::string_view name, std::string bytes);
  // `name` is created with `bytes`; Commit fails with kDosFileExists, and
  // changes nothing, if a file has the name.
  void Create(std::string_view name, std::string bytes);
  // `name` goes; nothing happens for it if it is not there.
  void Remove(std::string_view name);
  // As Replace, for a file that speaks of the others of the change: its
  // bytes are made by `make` during Commit, once every content given before
  // it is written aside, so that `make` may ask PlacedIdentity what those
  // files will be. The file is the writer's own, mode 0600 (readable by no
  // one else), whatever it was before.
  void ReplaceOwnerOnly(std::string_view name, std::function<std::string()> make);
  // Inside a `make` of ReplaceOwnerOnly: the identity (platform/pool_io.h)
  // that `name`, replaced or created earlier in this change, has once the
  // change is made (its content aside keeps device, inode, size and time
  // when it is renamed into place). Not there (exists false) otherwise.
  FileIdentity PlacedIdentity(std::string_view name) const;
  bool Empty() const { return steps_.empty(); }

  // Makes the change, with `held` the lock of the same pool (taken and the
  // pool recovered). Returns 0, or the DOS code of the first failure before
  // the change was committed, in which case nothing is changed and nothing
  // is left behind (kDosAccessDenied where a file could not have been
  // written in place, kDosFileExists for a Create whose name is taken). A
  // failure once committed (a rename refused) returns its DOS code and
  // leaves the journal, so the next writer completes the change. After
  // Commit the object is empty again.
  int Commit(const PoolWrite& held);

  struct Step {
    enum class Kind { kReplace, kCreate, kRemove, kAppend /* AppendToPool's journal only */ };
    Kind kind;
    std::string name;                   // as given
    std::string bytes;                  // kReplace, kCreate
    std::function<std::string()> make;  // ReplaceOwnerOnly: the bytes, made during Commit
  };

 private:
  std::string dir_;
  std::vector<Step> steps_;
  std::vector<std::pair<std::string, std::string>> placed_;  // during Commit: name, content aside
};

// One option F at a time in a pool: its claimed .PIX files are never taken
// by another import for files a crash left behind. Held for the whole
// import, across its prompts, which the pool's lock never is; only option
// F takes it. A lock file, kPixImportLockName, made by the import and
// removed at its end (one a crash left is taken over by the next import).
// Where it cannot be made (a directory that cannot be written, so no file
// can be claimed either), none is held and Busy() is false.
inline constexpr char kPixImportLockName[] = "PIXIMPRT.LCK";
class PixImportLock {
 public:
  explicit PixImportLock(std::string_view dir);
  ~PixImportLock();
  PixImportLock(const PixImportLock&) = delete;
  PixImportLock& operator=(const PixImportLock&) = delete;
  // True when another import holds it.
  bool Busy() const { return busy_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool busy_ = false;
};

// Appends `bytes` to `file` (open for appending: TextFile::Append or
// CreateNew) as one record with TextFile::AppendRecord (whole, synced,
// under the file's lock, after the mending of its tail), with `held` the
// lock of the pool the file lies in. Where the record begins and its
// length are journaled first, so that a crash while it is written leaves
// no part of it: the next writer's RecoverPool cuts the file back to where
// the record began when the record is not whole, and the tail repair of
// the next append never makes part of an entry into lines of its own.
// Where the journal cannot be written (a directory that cannot be written,
// a full disk), the record is appended without it. Failures throw as
// AppendRecord does. Cost: the record, plus the journal
// written (one sync, two of the directory) and removed.
TextFile::AppendReport AppendToPool(const PoolWrite& held, TextFile& file, std::string_view bytes);

// The DOS code that replacing (`create_only` false) or creating `name` in
// `dir` would fail with now, 0 when it may: what the console's options check
// before they ask for a file's content, exactly as TextFile's
// RewriteAtomic / CreateAtomic open it. Creates nothing.
int CheckPoolFileWritable(std::string_view dir, std::string_view name, bool create_only);

// Test seam: every step of a change and of its recovery, told before it is
// made: the kind and the path it acts on. A hook that ends the process (in a
// forked child) stands for a crash at that step; null stops it.
enum class WriteStep { kCreate, kWrite, kSync, kRename, kDelete, kSyncDirectory };
void SetWriteStepHookForTesting(std::function<void(WriteStep, const std::string&)> hook);
