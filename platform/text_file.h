// text_file.h: files read and written by DOS text-file rules: CR, CR LF or a
// lone LF end a line on input, Ctrl-Z ends a file, CR LF is written. Opens
// return DOS error codes (errors.h); failures later on throw RuntimeError.
// LineGroupReader reads a long file fast, in batches of whole line groups.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A DOS-style text file: read, write (create-or-truncate, replace whole,
// create new, append), standard output or a descriptor handed over.
class TextFile {
  friend class LineGroupReader;

 public:
  TextFile();
  ~TextFile();  // closes without a failure; an uncommitted replacement is
                // discarded, so the old file stays
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Each open returns 0 or a DOS error code. A file already open is closed
  // first. Only a regular file opens for reading (anything else is 5,
  // access denied), and the open never waits, not even on a FIFO.
  int OpenRead(const std::string& name);
  // Create or truncate in place (reports).
  int Rewrite(const std::string& name);
  // Write a new version that replaces `name` whole, atomically, when Close()
  // succeeds; until then the old file is untouched. The new version gets a
  // name of its own (hidden, beside `name`) only once its first bytes are
  // written out, so a program killed while it asks for the content leaves
  // nothing behind. Refused (access denied) where the file could not be
  // written in place; the new version keeps the old one's mode and, where
  // allowed, its owner; through a symbolic link, the file it leads to is
  // replaced and the link stays.
  int RewriteAtomic(const std::string& name);
  // As RewriteAtomic, for a file that no one else may have made by the time
  // it is finished: Close() puts it in place only while no file has its
  // name, else discards it and returns false.
  int CreateAtomic(const std::string& name);
  // Create a file that must not exist yet (kDosFileExists if it does), for
  // appending.
  int CreateNew(const std::string& name);
  // Open an existing file for appending; a Ctrl-Z among its last 128 bytes is
  // cut off with all behind it.
  int Append(const std::string& name);
  // Standard output (descriptor 1, left open at Close).
  int OpenStandardOutput();
  // Writing to `fd`, an open descriptor (a pipe) that Close then closes.
  void OpenDescriptor(int fd, const std::string& name);

  bool IsOpen() const { return mode_ != Mode::kClosed; }
  // Open for writing onto a terminal device.
  bool IsTerminal() const;
  const std::string& Name() const { return name_; }

  // Reading. A line at the end of the file is empty (no failure).
  bool Eof();
  // The next line, at most maxLength characters kept; the rest is skipped.
  std::string ReadLine(size_t maxLength = 255);
  // Like ReadLine, for a line of at most `limit` bytes: false when the line
  // goes on past that, which is then not read further (`line` holds its
  // first maxLength bytes).
  bool ReadLineWithin(size_t maxLength, size_t limit, std::string& line);
  // Skips blanks, control characters and line ends, takes the next word as a
  // signed 16-bit integer and drops the rest of its line; 0 at the end of the
  // file. A word that is not a number throws 106 at "<name> line <n>".
  int16_t ReadInteger();
  // Number of the line that the next read starts on (1-based).
  long long LineNumber() const { return line_number_; }

  // Writing: buffered, lines end with CR LF. Failures throw 101.
  void Write(std::string_view text);
  void WriteLine(std::string_view text = "");
  // Writes out the buffer. Throws 101.
  void Flush();
  // Writes out the buffer and makes it durable (fsync). Throws 101.
  void Commit();
  // What an append found and did before the record.
  struct AppendReport {
    long long offset = 0;         // where the record begins
    int empty_lines_cut = 0;      // empty lines the file ended in, cut
    bool line_end_added = false;  // the last line lacked its line end
  };
  // Adds what `write` writes as one record, whole and durable, to a file
  // opened with Append or CreateNew, and to the file that has the name now:
  // if another file was renamed over it (or ours moved away) since the open,
  // that one is opened (created if the name is free) and written instead.
  // Before the record, empty lines at the file's end are cut and a missing
  // last line end is added; only the tail is read. `before_write`, if given,
  // hears where the record will begin just before it is written. Other
  // processes appending to the same file wait: from measuring the file to
  // the sync, it holds the file's exclusive lock. A failure cuts the file
  // back to its size before the record, and the RuntimeError goes on.
  AppendReport AppendRecord(const std::function<void()>& write,
                            const std::function<void(long long)>& before_write = nullptr);

  // Closes without writing what is buffered; an unfinished replacement is
  // removed and the old file stays. Never fails.
  void Abandon() { Discard(); }
  // Closes; a replacement takes the file's place. Failures throw (101 for a
  // written file). Closing a closed file does nothing. False only when a
  // file of CreateAtomic found its name taken and was discarded.
  bool Close();

 private:
  enum class Mode { kClosed, kRead, kWrite };
  int OpenForWrite(const std::string& name, int flags, bool atomic, bool only_new = false);
  // Takes over an open descriptor for reading or writing from its start.
  void Adopt(int fd, bool owns, const std::string& name, Mode mode);
  bool FillBuffer();
  int PeekByte();  // -1 at the end (or Ctrl-Z)
  void OpenReplacement();
  // Makes fd_ the file that name_ names now (appending).
  void FollowPath();
  void FlushBuffer();
  // Hands a full buffer to the writer thread, started for the first one.
  void HandOff();
  // Waits for the writer; throws 101 if one of its writes failed.
  void WaitForWriter();
  void Discard();
  // Throws the failure of a write: 101.
  [[noreturn]] void FailWrite();

  Mode mode_ = Mode::kClosed;
  std::string name_;
  int fd_ = -1;
  bool owns_fd_ = true;
  bool replacing_ = false;  // RewriteAtomic: the file is replaced at Close
  bool only_new_ = false;   // CreateAtomic: ... unless a file has its name by then
  std::string temp_name_;   // the replacement, once its first bytes are out
  std::string target_;      // the file replaced: `name_` past its symbolic links
  std::vector<char> buffer_;
  // A large output is written on a second thread, one buffer while the next
  // is filled.
  struct Writer;
  std::unique_ptr<Writer> writer_;
  std::vector<char> spare_;
  size_t buffer_pos_ = 0;
  size_t buffer_len_ = 0;
  bool at_end_ = false;  // the read side has met the end or a Ctrl-Z
  long long line_number_ = 1;
};

// Bytes that can be read past the end of every line of a LineSpan. They are
// not part of the line; they let short lines be handled in whole words.
constexpr size_t kLineSlack = 32;

// Where a line lies in a block of bytes.
struct LineRange {
  uint32_t begin = 0;
  uint32_t end = 0;
};

// Lines in a block of bytes, in the order in which they lie there.
class LineSpan {
 public:
  LineSpan() = default;
  LineSpan(const char* bytes, const LineRange* ranges, size_t count)
      : bytes_(bytes), ranges_(ranges), count_(count) {}
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](size_t i) const {
    return std::string_view(bytes_ + ranges_[i].begin, ranges_[i].end - ranges_[i].begin);
  }
  // `count` lines from line `first` on.
  LineSpan Sub(size_t first, size_t count) const {
    return LineSpan(bytes_, ranges_ + first, count);
  }

 private:
  const char* bytes_ = nullptr;
  const LineRange* ranges_ = nullptr;
  size_t count_ = 0;
};

// The lines of a file open for reading, read ahead on a second thread in
// large blocks and handed out in batches of whole groups of `group_size`
// lines (only the last group of the file may be short). They are exactly the
// lines that ReadLine(max_length) would return while !Eof() (max_length at
// least 1), and the file is at its end afterwards. The file must stay open
// while the reader exists.
class LineGroupReader {
 public:
  // `read_size` is about the bytes read at a time; tests make it small.
  LineGroupReader(TextFile& file, size_t group_size, size_t max_length,
                  size_t read_size = size_t{1} << 18);
  ~LineGroupReader();
  LineGroupReader(const LineGroupReader&) = delete;
  LineGroupReader& operator=(const LineGroupReader&) = delete;

  // The lines of the next batch, none at the end of the file; valid until
  // the next call. A failed read throws RuntimeError 100 once the lines
  // before it have been handed out.
  LineSpan Next();

 private:
  struct State;
  TextFile& file_;
  std::unique_ptr<State> state_;
};
