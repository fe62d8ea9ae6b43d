// DOS-style text files on POSIX file descriptors.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/durable.h"
#include "platform/errors.h"
#include "platform/line_splitter.h"
#include "platform/pool_io.h"
#include "platform/text.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;
constexpr size_t kLargeBufferSize = 1 << 20;  // once an output has filled a buffer

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// A file that exists with no write bit is read-only, as the DOS attribute,
// whoever we run as; one that this user may not write (another's, say) is
// refused too, also where a replacement would get round its permissions.
// Returns 0, or access denied for a directory or read-only file.
int CheckWritable(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if ((st.st_mode & 0222) == 0) return kDosAccessDenied;
  if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
    return kDosAccessDenied;
  return 0;
}


// Holds the exclusive lock of an open file while it lives; waits while
// another process holds it. Where the file system has no locks, nothing is
// held.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(int fd) : fd_(fd) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~ExclusiveLock() { flock(fd_, LOCK_UN); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  int fd_;
};

// Cuts the first Ctrl-Z among the last 128 bytes of the file, and all behind
// it. Returns the file's size afterwards, or -1 with errno set.
off_t CutTrailingCtrlZ(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  off_t size = st.st_size;
  off_t tail = size < 128 ? size : 128;
  char last[128];
  if (tail == 0 || pread(fd, last, static_cast<size_t>(tail), size - tail) != tail) return size;
  for (off_t i = 0; i < tail; ++i) {
    if (last[i] == kCtrlZ) {
      size = size - tail + i;
      return ftruncate(fd, size) == 0 ? size : -1;
    }
  }
  return size;
}

}  // namespace

int DosErrorFromErrno(int err, std::string_view path) {
  switch (err) {
    case 0: return 0;
    case ENOENT: {
      struct stat st;
      std::string dir = DirectoryOfPath(std::string(path));
      return (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? kDosFileNotFound
                                                                  : kDosPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return kDosAccessDenied;
    case EEXIST: return kDosFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDosDiskFull;
    default: return kDosGeneralFailure;
  }
}

// Writes the buffers of a large output on a second thread, so that the
// writing of one and the filling of the next overlap.
struct TextFile::Writer {
  explicit Writer(int fd) : fd(fd), thread([this] { Run(); }) {}
  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
    thread.join();
  }
  void Start(const char* bytes, size_t size) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      data = bytes;
      length = size;
      busy = true;
    }
    changed.notify_all();
  }
  // Waits until the buffer handed over last is written; false if any write
  // failed.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return !busy; });
    return !failed;
  }
  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return busy || stop; });
      if (!busy) return;
      lock.unlock();
      bool ok = WriteAllBytes(fd, data, length);
      lock.lock();
      failed = failed || !ok;
      busy = false;
      changed.notify_all();
    }
  }

  const int fd;
  std::mutex mutex;
  std::condition_variable changed;
  const char* data = nullptr;
  size_t length = 0;
  bool busy = false;
  bool failed = false;
  bool stop = false;
  std::thread thread;  // last: starts once the rest is set
};

TextFile::TextFile() = default;
TextFile::~TextFile() { Discard(); }

void TextFile::Discard() {
  if (mode_ == Mode::kClosed) return;
  writer_.reset();
  if (fd_ >= 0 && owns_fd_) close(fd_);
  if (!temp_name_.empty()) unlink(temp_name_.c_str());
  fd_ = -1;
  replacing_ = false;
  only_new_ = false;
  temp_name_.clear();
  target_.clear();
  buffer_.clear();
  buffer_.shrink_to_fit();
  spare_.clear();
  spare_.shrink_to_fit();
  mode_ = Mode::kClosed;
}

// Opens a file that is not a directory (a directory is "access denied", as on
// DOS). Returns 0 or a DOS error code.
static int OpenNotDirectory(const std::string& name, int flags, int& fd) {
  fd = open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorFromErrno(errno, name);
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    fd = -1;
    return kDosAccessDenied;
  }
  return 0;
}

void TextFile::Adopt(int fd, bool owns, const std::string& name, Mode mode) {
  fd_ = fd;
  owns_fd_ = owns;
  name_ = name;
  mode_ = mode;
  buffer_.resize(kBufferSize);
  buffer_pos_ = buffer_len_ = 0;
  at_end_ = false;
  line_number_ = 1;
}

int TextFile::OpenRead(const std::string& name) {
  Discard();
  int fd;
  if (int code = OpenRegularFile(name, fd); code != 0) return code;
  Adopt(fd, true, name, Mode::kRead);
  return 0;
}

int TextFile::OpenForWrite(const std::string& name, int flags, bool atomic, bool only_new) {
  Discard();
  const bool exclusive = (flags & O_EXCL) != 0;
  if (!exclusive) {
    if (int code = CheckWritable(name); code != 0) return code;
  }
  int fd = -1;
  std::string target;
  if (atomic) {
    // A symbolic link stays; the file it leads to is replaced. The
    // replacement is made in that file's directory when it is first written
    // out; whether it can be is known now.
    target = FollowLinks(name);
    if (target != name) {
      if (int code = CheckWritable(target); code != 0) return code;
    }
    std::string dir = DirectoryOfPath(target);
    if (access(dir.c_str(), W_OK | X_OK) != 0) return DosErrorFromErrno(errno, name);
  } else if (int code = OpenNotDirectory(name, flags, fd); code != 0) {
    return code;
  }
  Adopt(fd, true, name, Mode::kWrite);
  replacing_ = atomic;
  only_new_ = only_new;
  target_ = target;
  return 0;
}

void TextFile::OpenReplacement() {
  const size_t slash = target_.rfind('/');
  std::string base = target_.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string dir = DirectoryOfPath(target_);
  std::string pattern = (dir == "." ? "" : dir + "/") + "." + base + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw RuntimeError::Io(kWriteError, name_);
  fd_ = fd;
  temp_name_ = temp.data();
  // The new version is the old file's: its owner where we may give it (its
  // group where we are in it), then its mode, which a change of owner clears
  // of set-id bits.
  struct stat st;
  if (stat(target_.c_str(), &st) == 0) {
    const bool given =
        fchown(fd, st.st_uid, st.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    (void)given;  // else it is ours, as a copy this user made would be
    fchmod(fd, st.st_mode & 07777);
  } else {
    fchmod(fd, 0666 & ~CurrentUmask());
  }
}

int TextFile::Rewrite(const std::string& name) {
  return OpenForWrite(name, O_WRONLY | O_CREAT | O_TRUNC, false);
}

bool TextFile::IsTerminal() const { return mode_ == Mode::kWrite && isatty(fd_) == 1; }

int TextFile::RewriteAtomic(const std::string& name) { return OpenForWrite(name, 0, true); }

int TextFile::CreateAtomic(const std::string& name) { return OpenForWrite(name, 0, true, true); }

int TextFile::CreateNew(const std::string& name) {
  // Appending, so that entries another process adds meanwhile stay.
  int code = OpenForWrite(name, O_RDWR | O_APPEND | O_CREAT | O_EXCL, false);
  // The new name itself must survive a power cut, not only what is written.
  if (code == 0) SyncDirectory(DirectoryOfPath(name));
  return code;
}

int TextFile::Append(const std::string& name) {
  Discard();
  if (int code = CheckWritable(name); code != 0) {
    struct stat st;
    if (stat(name.c_str(), &st) == 0) return code;
  }
  int fd;
  if (int code = OpenNotDirectory(name, O_RDWR | O_APPEND, fd); code != 0) return code;
  off_t size;
  int err;
  {
    ExclusiveLock lock(fd);
    size = CutTrailingCtrlZ(fd);
    err = errno;
  }
  if (size < 0) {
    close(fd);
    return DosErrorFromErrno(err, name);
  }
  Adopt(fd, true, name, Mode::kWrite);
  return 0;
}

int TextFile::OpenStandardOutput() {
  Discard();
  Adopt(STDOUT_FILENO, false, "", Mode::kWrite);
  return 0;
}

void TextFile::OpenDescriptor(int fd, const std::string& name) {
  Discard();
  Adopt(fd, true, name, Mode::kWrite);
}

void TextFile::FailWrite() {
  throw RuntimeError::Io(kWriteError, name_.empty() ? "standard output" : name_);
}

bool TextFile::FillBuffer() {
  if (at_end_) return false;
  for (;;) {
    ssize_t n = read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RuntimeError::Io(kReadError, name_);
    }
    buffer_pos_ = 0;
    buffer_len_ = static_cast<size_t>(n);
    if (n == 0) at_end_ = true;
    return n > 0;
  }
}

int TextFile::PeekByte() {
  if (mode_ != Mode::kRead) throw RuntimeError::Io(kFileNotOpen, name_);
  if (at_end_) return -1;
  if (buffer_pos_ == buffer_len_ && !FillBuffer()) return -1;
  unsigned char c = static_cast<unsigned char>(buffer_[buffer_pos_]);
  if (c == kCtrlZ) {
    at_end_ = true;
    return -1;
  }
  return c;
}

bool TextFile::Eof() { return PeekByte() < 0; }

std::string TextFile::ReadLine(size_t maxLength) {
  std::string line;
  ReadLineWithin(maxLength, SIZE_MAX, line);
  return line;
}

bool TextFile::ReadLineWithin(size_t maxLength, size_t limit, std::string& line) {
  if (mode_ != Mode::kRead) throw RuntimeError::Io(kFileNotOpen, name_);
  line.clear();
  size_t length = 0;  // of the line so far, cut or not
  for (;;) {
    if (buffer_pos_ == buffer_len_ && PeekByte() < 0) return true;
    if (at_end_) return true;
    // Scan the buffered bytes for the line end in one go.
    const char* start = buffer_.data() + buffer_pos_;
    size_t avail = buffer_len_ - buffer_pos_;
    if (limit - length < avail) avail = limit - length + 1;  // one past the limit shows it
    size_t i = FindLineEnd(start, avail);
    if (line.size() < maxLength) line.append(start, std::min(i, maxLength - line.size()));
    buffer_pos_ += i;
    length += i;
    if (length > limit) return false;
    if (i == avail) continue;
    char end = start[i];
    if (end == kCtrlZ) {
      at_end_ = true;
      return true;
    }
    ++buffer_pos_;
    ++line_number_;
    if (end == '\r' && PeekByte() == '\n') ++buffer_pos_;
    return true;
  }
}

int16_t TextFile::ReadInteger() {
  int c;
  for (;;) {
    c = PeekByte();
    if (c < 0) return 0;
    if (c > ' ') break;
    ++buffer_pos_;
    if (c == '\n') ++line_number_;
    if (c == '\r') {
      ++line_number_;
      if (PeekByte() == '\n') ++buffer_pos_;
    }
  }
  long long line = line_number_;
  std::string word;
  while ((c = PeekByte()) > ' ' && word.size() < 33) {
    word.push_back(static_cast<char>(c));
    ++buffer_pos_;
  }
  ReadLine(0);  // the rest of the number's line is dropped
  int16_t value = 0;
  if (word.size() > 32 || !ParseInteger(word, value))
    throw RuntimeError::Io(kInvalidNumericFormat, name_ + " line " + IntText(line));
  return value;
}

void TextFile::WaitForWriter() {
  if (writer_ && !writer_->Wait()) FailWrite();
}

void TextFile::HandOff() {
  if (buffer_len_ == 0) return;
  if (replacing_ && fd_ < 0) OpenReplacement();
  if (writer_) {
    WaitForWriter();
  } else {
    writer_ = std::make_unique<Writer>(fd_);
    spare_.resize(kLargeBufferSize);
  }
  writer_->Start(buffer_.data(), buffer_len_);
  std::swap(buffer_, spare_);  // the buffer being written is the spare one now
  buffer_.resize(kLargeBufferSize);
  buffer_len_ = 0;
}

void TextFile::FlushBuffer() {
  WaitForWriter();
  if (replacing_ && fd_ < 0) OpenReplacement();
  if (buffer_len_ == 0) return;
  if (!WriteAllBytes(fd_, buffer_.data(), buffer_len_)) {
    buffer_len_ = 0;
    FailWrite();
  }
  buffer_len_ = 0;
}

void TextFile::Write(std::string_view text) {
  if (mode_ != Mode::kWrite) throw RuntimeError::Io(kFileNotOpen, name_);
  if (text.empty()) return;  // its data may be null, which memcpy must not get
  if (buffer_len_ + text.size() > buffer_.size()) {
    HandOff();
    if (text.size() > buffer_.size()) {
      WaitForWriter();
      if (!WriteAllBytes(fd_, text.data(), text.size())) FailWrite();
      return;
    }
  }
  std::memcpy(buffer_.data() + buffer_len_, text.data(), text.size());
  buffer_len_ += text.size();
}

void TextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::Flush() {
  if (mode_ != Mode::kWrite) throw RuntimeError::Io(kFileNotOpen, name_);
  FlushBuffer();
}

void TextFile::Commit() {
  Flush();
  if (owns_fd_ && !SyncFile(fd_, name_)) throw RuntimeError::Io(kWriteError, name_);
}

void TextFile::FollowPath() {
  // Another tool may have renamed a new file over the name (or moved ours
  // away) since it was opened: the entry belongs in the file the name has now.
  for (int tries = 0; tries < 100; ++tries) {
    struct stat open_st, path_st;
    if (fstat(fd_, &open_st) != 0) throw RuntimeError::Io(kWriteError, name_);
    if (stat(name_.c_str(), &path_st) == 0 && path_st.st_dev == open_st.st_dev &&
        path_st.st_ino == open_st.st_ino)
      return;
    int fd = open(name_.c_str(), O_RDWR | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
      fd = open(name_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      created = fd >= 0;
    }
    if (fd < 0) {
      if (errno == ENOENT || errno == EEXIST) continue;  // changed again meanwhile
      throw RuntimeError::Io(kWriteError, name_);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      throw RuntimeError::Io(kWriteError, name_);
    }
    if (created) SyncDirectory(DirectoryOfPath(name_));
    {
      ExclusiveLock lock(fd);
      CutTrailingCtrlZ(fd);
    }
    writer_.reset();  // it writes to the old descriptor
    close(fd_);
    fd_ = fd;
  }
  throw RuntimeError::Io(kWriteError, name_);
}

// Where a file ends in empty lines (a hand edit), they are cut, keeping one
// line end after the last line; a last line without its end gets CR LF.
// Only the tail is read, a block at a time, while it holds line ends only.
static TextFile::AppendReport RepairTail(int fd, const std::string& name, off_t size) {
  TextFile::AppendReport report;
  constexpr off_t kBlock = 4096;
  char block[kBlock];
  off_t end = size;    // bytes before `end` not looked at yet
  off_t text_end = 0;  // just after the last byte that is not a line end
  while (end > 0) {
    off_t from = end > kBlock ? end - kBlock : 0;
    size_t n = static_cast<size_t>(end - from);
    if (pread(fd, block, n, from) != static_cast<ssize_t>(n))
      throw RuntimeError::Io(kReadError, name);
    size_t i = n;
    while (i > 0 && (block[i - 1] == '\r' || block[i - 1] == '\n')) --i;
    if (i > 0) {
      text_end = from + static_cast<off_t>(i);
      break;
    }
    end = from;
  }
  if (size == 0) return report;
  if (text_end == size) {
    if (!WriteAllBytes(fd, "\r\n", 2)) throw RuntimeError::Io(kWriteError, name);
    report.line_end_added = true;
    return report;
  }
  // The line end of the last line: CR LF, or a lone CR or LF.
  char first[2] = {0, 0};
  size_t avail = static_cast<size_t>(std::min<off_t>(2, size - text_end));
  if (pread(fd, first, avail, text_end) != static_cast<ssize_t>(avail))
    throw RuntimeError::Io(kReadError, name);
  off_t keep =
      text_end == 0 ? 0 : text_end + ((first[0] == '\r' && avail == 2 && first[1] == '\n') ? 2 : 1);
  if (keep < size) {
    // Count the empty lines cut, by the same rules as reading.
    std::string tail(static_cast<size_t>(size - keep), '\0');
    if (pread(fd, tail.data(), tail.size(), keep) != static_cast<ssize_t>(tail.size()))
      throw RuntimeError::Io(kReadError, name);
    for (size_t j = 0; j < tail.size(); ++j) {
      if (tail[j] == '\r' && j + 1 < tail.size() && tail[j + 1] == '\n') ++j;
      ++report.empty_lines_cut;
    }
    if (ftruncate(fd, keep) != 0) throw RuntimeError::Io(kWriteError, name);
  }
  return report;
}

TextFile::AppendReport TextFile::AppendRecord(const std::function<void()>& write,
                                              const std::function<void(long long)>& before_write) {
  if (mode_ != Mode::kWrite || replacing_ || !owns_fd_) throw RuntimeError::Io(kFileNotOpen, name_);
  FlushBuffer();  // what was written before is not part of the record
  FollowPath();
  std::unique_ptr<ExclusiveLock> lock = std::make_unique<ExclusiveLock>(fd_);
  // A rename over the name between the look and the lock: look again.
  for (int tries = 0; tries < 100; ++tries) {
    struct stat open_st, path_st;
    if (fstat(fd_, &open_st) == 0 && stat(name_.c_str(), &path_st) == 0 &&
        path_st.st_dev == open_st.st_dev && path_st.st_ino == open_st.st_ino)
      break;
    lock.reset();
    FollowPath();
    lock = std::make_unique<ExclusiveLock>(fd_);
  }
  // The Ctrl-Z was cut when the file was opened; cutting again here would
  // reach back past the last 128 bytes of the file as it was.
  struct stat st;
  if (fstat(fd_, &st) != 0) throw RuntimeError::Io(kWriteError, name_);
  AppendReport report = RepairTail(fd_, name_, st.st_size);
  if (fstat(fd_, &st) != 0) throw RuntimeError::Io(kWriteError, name_);
  const off_t size = st.st_size;
  report.offset = size;
  try {
    if (before_write) before_write(size);
    write();
    Commit();
  } catch (const RuntimeError&) {
    writer_.reset();  // nothing of the record is written after the cut
    buffer_len_ = 0;
    if (ftruncate(fd_, size) == 0) SyncFile(fd_, name_);
    throw;
  }
  return report;
}

bool TextFile::Close() {
  if (mode_ == Mode::kClosed) return true;
  std::string location = name_.empty() ? "standard output" : name_;
  if (mode_ == Mode::kRead) {
    Discard();
    return true;
  }
  try {
    FlushBuffer();
  } catch (...) {
    Discard();
    throw;
  }
  if (!temp_name_.empty()) {
    bool ok = SyncFile(fd_, temp_name_);
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok && only_new_) {
      if (int code = RenameNoReplace(temp_name_, target_); code != 0) {
        Discard();
        if (code == kDosFileExists) return false;
        throw RuntimeError::Io(kWriteError, location);
      }
    } else {
      ok = ok && rename(temp_name_.c_str(), target_.c_str()) == 0;
    }
    if (!ok) {
      Discard();
      throw RuntimeError::Io(kWriteError, location);
    }
    temp_name_.clear();
    SyncDirectory(DirectoryOfPath(target_));
    Discard();
    return true;
  }
  bool ok = !owns_fd_ || close(fd_) == 0;
  fd_ = -1;
  Discard();
  if (!ok) throw RuntimeError::Io(kWriteError, location);
  return true;
}
