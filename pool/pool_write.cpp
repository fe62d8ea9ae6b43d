// The pool's lock, the recovery every writer runs first, and changes of
// several files made all at once through a journal.
#include "pool/pool_write.h"

#include <atomic>
#include <optional>
#include <set>
#include <utility>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/errors.h"
#include "platform/pool_io.h"
#include "platform/text_file.h"
#include "pool/results.h"

namespace {

std::function<void(WriteStep, const std::string&)> g_step_hook;
std::atomic<long long> g_wait_ms{-1};

constexpr char kJournalHeader[] = "TOURNIX POOL CHANGE 1";
constexpr char kPrepared[] = "PREPARED";
constexpr char kCommitted[] = "COMMITTED";
constexpr char kJournalEnd[] = "END";

void Step(WriteStep step, const std::string& path) {
  if (g_step_hook) g_step_hook(step, path);
}

using Kind = PoolChange::Step::Kind;

struct JournalStep {
  Kind kind;
  std::string path;      // relative to the pool directory, unless it begins with '/'
  long long offset = 0;  // kAppend: where the record begins, and its length
  long long length = 0;
};

struct ChangeJournal {
  bool committed = false;
  std::vector<JournalStep> steps;
};

const char* KindWord(Kind kind) {
  switch (kind) {
    case Kind::kReplace: return "REPLACE";
    case Kind::kCreate: return "CREATE";
    case Kind::kRemove: return "REMOVE";
    case Kind::kAppend: return "APPEND";
  }
  return "";
}

std::string ChangeJournalText(const ChangeJournal& journal) {
  std::string text = std::string(kJournalHeader) + "\r\n" +
                     (journal.committed ? kCommitted : kPrepared) + "\r\n" +
                     std::to_string(journal.steps.size()) + "\r\n";
  for (const JournalStep& s : journal.steps) {
    text += KindWord(s.kind);
    if (s.kind == Kind::kAppend)
      text += " " + std::to_string(s.offset) + " " + std::to_string(s.length);
    text += " " + s.path + "\r\n";
  }
  return text + kJournalEnd + "\r\n";
}

std::string_view NextLine(std::string_view& text) {
  size_t end = text.find("\r\n");
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
  return line;
}

bool ParseCount(std::string_view s, long long& value) {
  if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  value = std::stoll(std::string(s));
  return true;
}

std::optional<ChangeJournal> ParseChangeJournal(std::string_view text) {
  ChangeJournal journal;
  if (NextLine(text) != kJournalHeader) return std::nullopt;
  const std::string_view state = NextLine(text);
  if (state != kPrepared && state != kCommitted) return std::nullopt;
  journal.committed = state == kCommitted;
  long long count = 0;
  if (!ParseCount(NextLine(text), count)) return std::nullopt;
  for (long long i = 0; i < count; ++i) {
    const std::string_view line = NextLine(text);
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank + 1 >= line.size()) return std::nullopt;
    const std::string_view word = line.substr(0, blank);
    JournalStep step{Kind::kReplace, std::string(line.substr(blank + 1))};
    if (word == "APPEND") {
      // "APPEND <offset> <length> <path>"
      std::string_view rest = line.substr(blank + 1);
      const size_t a = rest.find(' ');
      const size_t b = a == std::string_view::npos ? a : rest.find(' ', a + 1);
      if (b == std::string_view::npos || b + 1 >= rest.size() ||
          !ParseCount(rest.substr(0, a), step.offset) ||
          !ParseCount(rest.substr(a + 1, b - a - 1), step.length))
        return std::nullopt;
      step.kind = Kind::kAppend;
      step.path = std::string(rest.substr(b + 1));
    } else if (word == "REPLACE")
      step.kind = Kind::kReplace;
    else if (word == "CREATE")
      step.kind = Kind::kCreate;
    else if (word == "REMOVE")
      step.kind = Kind::kRemove;
    else
      return std::nullopt;
    journal.steps.push_back(std::move(step));
  }
  if (NextLine(text) != kJournalEnd || !text.empty()) return std::nullopt;
  return journal;
}

std::string Resolve(std::string_view dir, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : PoolPath(dir, path);
}

// Where the new content of `path` waits: a hidden name beside it.
std::string AsideOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "." + path + kPoolChangeSuffix;
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + kPoolChangeSuffix;
}

// Writes `bytes` to `aside` whole and synced, with the mode and owner of
// `like`; 0 or a DOS code, and then nothing is left.
int WriteContentAside(const std::string& aside, const std::string& like, const std::string& bytes,
                      bool owner_only = false) {
  Step(WriteStep::kCreate, aside);
  int fd = -1;
  if (int code = CreateFileLike(aside, like, fd, owner_only); code != 0) return code;
  bool ok = true;
  Step(WriteStep::kWrite, aside);
  ok = WriteAllBytes(fd, bytes.data(), bytes.size());
  if (ok) {
    Step(WriteStep::kSync, aside);
    ok = SyncFile(fd, aside);
  }
  ok = CloseFile(fd) && ok;
  if (!ok) {
    RemoveName(aside);
    return kDosAccessDenied;
  }
  return 0;
}

int WriteChangeJournal(std::string_view dir, const ChangeJournal& journal) {
  const std::string path = PoolPath(dir, kPoolChangeJournalName);
  const std::string aside = AsideOf(path);
  if (int code = WriteContentAside(aside, "", ChangeJournalText(journal)); code != 0) return code;
  Step(WriteStep::kRename, path);
  if (int code = RenameOver(aside, path); code != 0) {
    RemoveName(aside);
    return code;
  }
  Step(WriteStep::kSyncDirectory, std::string(dir));
  SyncDirectory(std::string(dir));
  return 0;
}

std::set<std::string> DirectoriesOf(std::string_view dir, const ChangeJournal& journal) {
  std::set<std::string> dirs;
  for (const JournalStep& s : journal.steps) {
    const std::string path = Resolve(dir, s.path);
    dirs.insert(path.find('/') == std::string::npos ? std::string(dir) : DirectoryOfPath(path));
  }
  return dirs;
}

void SyncDirectories(const std::set<std::string>& dirs) {
  for (const std::string& d : dirs) {
    Step(WriteStep::kSyncDirectory, d);
    SyncDirectory(d);
  }
}

int RemoveJournal(std::string_view dir) {
  const std::string path = PoolPath(dir, kPoolChangeJournalName);
  Step(WriteStep::kDelete, path);
  if (int code = RemoveName(path); code != 0) return code;
  Step(WriteStep::kSyncDirectory, std::string(dir));
  SyncDirectory(std::string(dir));
  return 0;
}

// Puts each new content in place and removes each file that goes, then the
// journal. Running it again after a crash in the middle does the rest.
int Apply(std::string_view dir, const ChangeJournal& journal) {
  for (const JournalStep& s : journal.steps) {
    const std::string path = Resolve(dir, s.path);
    if (s.kind == Kind::kAppend) {
      // A record cut short goes whole, so that no part of it is ever taken
      // for lines of its own; a whole one stays.
      const long long size = IdentifyFile(path).size;
      if (size <= s.offset || size >= s.offset + s.length) continue;
      Step(WriteStep::kWrite, path);
      if (!CutFileTo(path, s.offset)) return kDosAccessDenied;
      continue;
    }
    if (s.kind == Kind::kRemove) {
      if (!FileExists(path)) continue;
      Step(WriteStep::kDelete, path);
      if (int code = RemoveName(path); code != 0) return code;
      continue;
    }
    const std::string aside = AsideOf(path);
    if (!FileExists(aside)) continue;  // put in place already
    Step(WriteStep::kRename, path);
    if (s.kind == Kind::kReplace) {
      if (int code = RenameOver(aside, path); code != 0) return code;
    } else if (int code = RenameNoReplace(aside, path); code == kDosFileExists) {
      // Made meanwhile by a program that does not take the lock: it stays.
      Step(WriteStep::kDelete, aside);
      RemoveName(aside);
    } else if (code != 0) {
      return code;
    }
  }
  SyncDirectories(DirectoriesOf(dir, journal));
  return RemoveJournal(dir);
}

// Deletes the new contents of a change that was not committed, then the
// journal.
int Undo(std::string_view dir, const ChangeJournal& journal) {
  for (const JournalStep& s : journal.steps) {
    if (s.kind == Kind::kRemove || s.kind == Kind::kAppend) continue;
    const std::string aside = AsideOf(Resolve(dir, s.path));
    if (!FileExists(aside)) continue;
    Step(WriteStep::kDelete, aside);
    if (int code = RemoveName(aside); code != 0) return code;
  }
  SyncDirectories(DirectoriesOf(dir, journal));
  return RemoveJournal(dir);
}

// `path` as the journal holds it: relative to the pool directory when it
// lies there.
std::string JournalPath(std::string_view dir, const std::string& path) {
  if (dir.empty() || path.empty() || path[0] == '/') return path;
  const std::string prefix = std::string(dir) + (dir.back() == '/' ? "" : "/");
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

}  // namespace

std::chrono::milliseconds PoolLockWait() {
  const long long ms = g_wait_ms.load();
  return ms < 0 ? kPoolLockWait : std::chrono::milliseconds(ms);
}

void SetPoolLockWaitForTesting(std::chrono::milliseconds wait) { g_wait_ms = wait.count(); }

void SetWriteStepHookForTesting(std::function<void(WriteStep, const std::string&)> hook) {
  g_step_hook = std::move(hook);
}

PoolWriteLock::PoolWriteLock(std::string_view dir, std::chrono::milliseconds wait) {
  fd_ = LockDirectory(std::string(dir), wait, busy_);
  if (busy_) holder_ = DirectoryLockHolder(std::string(dir));
}

PoolWriteLock::~PoolWriteLock() { Release(); }

void PoolWriteLock::Release() {
  UnlockDirectory(fd_);
  fd_ = -1;
}

PixImportLock::PixImportLock(std::string_view dir) : path_(PoolPath(dir, kPixImportLockName)) {
  fd_ = LockFile(path_, busy_);
}

PixImportLock::~PixImportLock() { UnlockFile(fd_, path_); }

PoolRecovery RecoverPool(std::string_view dir) {
  PoolRecovery recovery;
  const std::string path = PoolPath(dir, kPoolChangeJournalName);
  // A journal cut short while it was written aside: the change had not
  // begun (PREPARED) or is still to be committed (the old journal says
  // PREPARED); either way that copy goes.
  if (const std::string aside = AsideOf(path); FileExists(aside)) {
    Step(WriteStep::kDelete, aside);
    RemoveName(aside);
  }
  if (FileExists(path)) {
    std::string text;
    std::optional<ChangeJournal> journal;
    if (ReadBytesAt(path, 0, 1 << 24, text)) journal = ParseChangeJournal(text);
    if (!journal) {
      recovery.failure = {kReadError, kPoolChangeJournalName};
      return recovery;
    }
    const int code = journal->committed ? Apply(dir, *journal) : Undo(dir, *journal);
    if (code != 0) {
      recovery.failure = {kWriteError, kPoolChangeJournalName};
      return recovery;
    }
    (journal->committed ? recovery.change_completed : recovery.change_undone) = true;
  }
  // An option F batch: its entries are judged against the field; without
  // one there can have been no import, and the journal waits.
  if (FileExists(PoolPath(dir, kPixJournalName))) {
    Bracket field;
    const RoundFileRead read = ReadRoundFile(dir, 0, field[0]);
    if (read.status == RoundFileRead::Status::kComplete) {
      for (int s = 1; s <= kFieldSize; ++s) field[0][s] = read.teams[s];
      recovery.batch = FinishPixBatch(dir, field);
      recovery.failure = recovery.batch.failure;
    }
  }
  return recovery;
}

bool PoolChangePending(std::string_view dir) {
  return FileExists(PoolPath(dir, kPoolChangeJournalName));
}

void SettlePoolForReading(std::string_view dir) {
  if (PoolChangePending(dir)) const PoolWrite settle(dir);
}

PoolWrite::PoolWrite(std::string_view dir, std::chrono::milliseconds wait)
    : dir_(dir), lock_(dir, wait) {
  if (!lock_.Busy()) recovered_ = RecoverPool(dir);
}

std::string PoolWrite::BusyMessage() const {
  return "The pool is being changed by " + Holder() + "; try again when it is done.";
}

PoolChange::PoolChange(std::string_view dir) : dir_(dir) {}

void PoolChange::Replace(std::string_view name, std::string bytes) {
  steps_.push_back({Step::Kind::kReplace, std::string(name), std::move(bytes), nullptr});
}

void PoolChange::Create(std::string_view name, std::string bytes) {
  steps_.push_back({Step::Kind::kCreate, std::string(name), std::move(bytes), nullptr});
}

void PoolChange::Remove(std::string_view name) {
  steps_.push_back({Step::Kind::kRemove, std::string(name), "", nullptr});
}

void PoolChange::ReplaceOwnerOnly(std::string_view name, std::function<std::string()> make) {
  steps_.push_back({Step::Kind::kReplace, std::string(name), "", std::move(make)});
}

FileIdentity PoolChange::PlacedIdentity(std::string_view name) const {
  for (const auto& [placed, aside] : placed_)
    if (placed == name) return IdentifyFile(aside);
  return {};
}

int PoolChange::Commit(const PoolWrite& held) {
  // Without the lock nothing is written.
  if (held.Busy()) return kDosAccessDenied;
  std::vector<Step> steps = std::move(steps_);
  steps_.clear();
  if (steps.empty()) return 0;
  ChangeJournal journal;
  std::vector<std::string> targets;
  for (const Step& s : steps) {
    if (s.name.empty() || s.name.find_first_of("\r\n") != std::string::npos)
      return kDosPathNotFound;
    const std::string found = PoolFilePath(dir_, s.name);
    std::string target = found;
    if (s.kind == Kind::kReplace) {
      target = FollowLinks(found);
      if (int code = CheckWritableInPlace(target); code != 0) return code;
    } else if (s.kind == Kind::kCreate && FileExists(found)) {
      return kDosFileExists;
    }
    targets.push_back(target);
    journal.steps.push_back({s.kind, JournalPath(dir_, target)});
  }
  if (int code = WriteChangeJournal(dir_, journal); code != 0) return code;
  placed_.clear();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].kind == Kind::kRemove) continue;
    const std::string like = steps[i].kind == Kind::kReplace ? targets[i] : "";
    const bool owner_only = steps[i].make != nullptr;
    const std::string made = owner_only ? steps[i].make() : std::string();
    const std::string aside = AsideOf(targets[i]);
    if (int code = WriteContentAside(aside, like, owner_only ? made : steps[i].bytes, owner_only);
        code != 0) {
      placed_.clear();
      Undo(dir_, journal);
      return code;
    }
    placed_.emplace_back(steps[i].name, aside);
  }
  placed_.clear();
  // A name taken meanwhile by a program that does not take the lock: the
  // change is not made, rather than made without that file.
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].kind == Kind::kCreate && FileExists(targets[i])) {
      Undo(dir_, journal);
      return kDosFileExists;
    }
  }
  journal.committed = true;
  if (int code = WriteChangeJournal(dir_, journal); code != 0) {
    Undo(dir_, journal);
    return code;
  }
  return Apply(dir_, journal);
}

TextFile::AppendReport AppendToPool(const PoolWrite& held, TextFile& file, std::string_view bytes) {
  const std::string dir = held.Dir();
  bool journaled = false;
  auto note = [&](long long offset) {
    ChangeJournal journal;
    journal.committed = true;
    journal.steps.push_back({Kind::kAppend, JournalPath(dir, file.Name()), offset,
                             static_cast<long long>(bytes.size())});
    // Where no journal can be made (a directory that cannot be written,
    // a full disk), the record goes without one, as it always could.
    journaled = WriteChangeJournal(dir, journal) == 0;
  };
  try {
    TextFile::AppendReport report = file.AppendRecord([&] { file.Write(bytes); }, note);
    if (journaled) RemoveJournal(dir);
    return report;
  } catch (const RuntimeError&) {
    // AppendRecord cut the record off again.
    if (journaled) RemoveJournal(dir);
    throw;
  }
}

int CheckPoolFileWritable(std::string_view dir, std::string_view name, bool create_only) {
  TextFile file;
  const std::string path = PoolFilePath(dir, name);
  const int code = create_only ? file.CreateAtomic(path) : file.RewriteAtomic(path);
  file.Abandon();
  return code;
}
