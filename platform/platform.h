// platform.h: the console and file services that every other part of tournix
// relies on.
//
// The console is an 80x25 screen model with the rules of a DOS text console:
// writing wraps at column 80 and scrolls at row 25. Every screen of the
// program writes only into this model. A ConsoleBackend shows the model and
// supplies keys: the ncurses terminal driver at run time, a scripted console
// in tests.
//
// Text files follow DOS text-file rules: CR, CR LF or a lone LF end a line on
// input, Ctrl-Z ends a file, CR LF is written. Opens return DOS error codes.
// A failure that cannot be handled where it happens throws RuntimeError,
// which main() turns into "Runtime error <code> at <location>." and the exit
// status. Nothing else in the program throws.
//
// The clock, the random source and the command line sit here too, so that
// tests can fix them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Strings of a fixed maximum length.

// A string that keeps at most N bytes: a longer value keeps its first N.
template <size_t N>
class BoundedString {
 public:
  static constexpr size_t kMaxLength = N;
  BoundedString() = default;
  BoundedString(std::string_view s) : text_(s.substr(0, N)) {}
  BoundedString(const char* s) : BoundedString(std::string_view(s)) {}
  BoundedString(const std::string& s) : BoundedString(std::string_view(s)) {}
  template <size_t M>
  BoundedString(const BoundedString<M>& other)
      : BoundedString(std::string_view(other.str())) {}

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  operator std::string_view() const { return text_; }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](size_t i) const { return text_[i]; }

  friend bool operator==(const BoundedString& a, const BoundedString& b) {
    return a.text_ == b.text_;
  }
  friend bool operator==(const BoundedString& a, std::string_view b) {
    return a.text_ == b;
  }

 private:
  std::string text_;
};

using LongString = BoundedString<255>;  // every string without a smaller limit

// Upper-cases "a" to "z" only.
char UpCase(char c);
std::string UpCaseString(std::string_view s);

// The decimal text of n in the fewest digits, "-" when negative.
std::string IntText(long long n);

// ---------------------------------------------------------------------------
// Fatal failures.

// The one exception of the program. Either a fatal I/O failure ("Runtime
// error <code> at <location>.", exit status <code>) or an interruption by a
// signal (no message, exit status 128 + signal).
class RuntimeError {
 public:
  static RuntimeError Io(int code, std::string location);
  static RuntimeError Interrupted(int signal);

  int ExitStatus() const { return exit_status_; }
  bool IsInterruption() const { return signal_ != 0; }
  int Signal() const { return signal_; }
  // "Runtime error 101 at FIELD.DAT." (empty for an interruption).
  std::string Message() const;

 private:
  int exit_status_ = 0;
  int signal_ = 0;
  std::string location_;
};

constexpr int kReadError = 100;
constexpr int kWriteError = 101;
constexpr int kFileNotOpen = 103;
constexpr int kInvalidNumericFormat = 106;

// DOS error number for an errno value after a failed open of `path`
// (2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, ...).
int DosErrorFromErrno(int err, std::string_view path);

// ---------------------------------------------------------------------------
// The screen model.

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr uint8_t kWhiteOnRed = 0x4F;  // DOS attribute: background 4, text 15

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

struct ScreenModel {
  ScreenCell cells[kScreenRows][kScreenColumns];
  int column = 1;  // cursor, 1-based
  int row = 1;
  uint8_t attr = 0x07;  // attribute of text written from now on
  // The text of row r (1-based), trailing blanks kept: 80 characters.
  std::string Row(int r) const;
};

// What shows the screen model and supplies keys.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Called before each key is read: the model is complete for the moment.
  virtual void Present(const ScreenModel& screen) = 0;
  // One byte of the key protocol: a character, or 0 followed on the next call
  // by a PC scan code. Blocks. May throw RuntimeError::Interrupted.
  virtual int ReadKeyCode() = 0;
  // Character 7 was written.
  virtual void Bell() {}
  // True when the program's standard output is this console, so that a
  // report sent to standard output belongs on the screen.
  virtual bool StandardOutputIsConsole() const { return false; }
  // Drops the keys received and not yet read (see DropTypeAhead).
  virtual void DropPendingInput() {}
};

// Installs the backend that the console uses (not owned). Null: none.
void SetConsoleBackend(ConsoleBackend* backend);
ConsoleBackend* GetConsoleBackend();

// The screen model the console writes into.
ScreenModel& Screen();
// Blank screen, cursor home, the given attribute.
void ResetScreen(uint8_t attr = 0x07);

void TextColor(int colour);
void TextBackground(int colour);
void ClrScr();
void GotoXY(int column, int row);  // 1-based; out-of-range calls do nothing
void ClrEol();
int WhereX();
int WhereY();

// Writes at the cursor: wraps at column 80, scrolls at row 25. CR goes to
// column 1, LF down a row, character 7 rings the bell; every other byte,
// BS included, takes a cell (the terminal shows a control byte as '?').
void Write(std::string_view text);
void Write(long long n);
void WriteLn(std::string_view text = "");
void WriteLn(long long n);

constexpr int kEsc = 27;
constexpr int kEnter = 13;
constexpr int kBackspace = 8;

// One key, no echo (see ConsoleBackend::ReadKeyCode).
int ReadKey();
// An echoed line ended by Enter; at most 126 bytes are typed. Backspace
// erases a character (a whole UTF-8 one), ESC the line, other control keys
// are ignored; at most maxLength bytes are returned, never part of a UTF-8
// character.
std::string ReadLine(size_t maxLength = 255);
// Parses the first word of `line` as a signed 16-bit integer (as read
// integer does). Returns false when the word is not such a number; an empty
// or blank line gives 0 and true.
bool ParseInteger(std::string_view line, int16_t& value);
// The first word of `text` after blanks and control characters; empty when
// there is none.
std::string_view FirstWord(std::string_view text);
// Read integer from the keyboard: lines are read until one holds a word;
// that word is the number and the rest of its line is dropped. A word that is
// not a number throws RuntimeError 106.
int16_t ReadInteger();

// Text of the screen rows that are not blank, trailing blanks removed, for
// repeating a fatal message after the terminal is restored.
std::vector<std::string> NonBlankScreenRows();
// `text` safe to send to a terminal: each control byte, and each byte that is
// not part of a printable character of the locale's UTF-8, replaced by '?'.
std::string PrintableText(std::string_view text);

// ---------------------------------------------------------------------------
// Text files.

// A DOS-style text file: read, write (create-or-truncate, replace whole,
// create new, append) or a report destination.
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
  // Create or truncate in place (reports). On a terminal device the text is
  // written as PrintableText, as the screen shows it.
  int Rewrite(const std::string& name);
  // Write a new version that replaces `name` whole, atomically, when Close()
  // succeeds; until then the old file is untouched. The new version gets a
  // name of its own (hidden, beside `name`) only once its first bytes are
  // written out, so a program killed while it asks for the content leaves
  // nothing behind.
  int RewriteAtomic(const std::string& name);
  // Create a file that must not exist yet (code 80 if it does), for
  // appending.
  int CreateNew(const std::string& name);
  // Open an existing file for appending; a Ctrl-Z among its last 128 bytes is
  // cut off with all behind it.
  int Append(const std::string& name);
  // Standard output as a report destination: the screen model when standard
  // output is the console, else file descriptor 1.
  int OpenStandardOutput();
  // A printer device: the lines go to the print spooler (`lp`, else `lpr`).
  int OpenPrinter();

  bool IsOpen() const { return mode_ != Mode::kClosed; }
  const std::string& Name() const { return name_; }

  // Reading. A line at the end of the file is empty (no failure).
  bool Eof();
  // The next line, at most maxLength characters kept; the rest is skipped.
  std::string ReadLine(size_t maxLength = 255);
  // Skips blanks, control characters and line ends, takes the next word as a
  // signed 16-bit integer and drops the rest of its line; 0 at the end of the
  // file. A word that is not a number throws 106 at "<name> line <n>".
  int16_t ReadInteger();
  // Number of the line that the next read starts on (1-based).
  long long LineNumber() const { return line_number_; }

  // Writing: buffered, lines end with CR LF. Failures throw 101.
  void Write(std::string_view text);
  void WriteLine(std::string_view text = "");
  // Writes out the buffer and makes it durable (fsync). Throws 101.
  void Commit();
  // Adds what `write` writes as one record, whole and durable, to a file
  // opened with Append or CreateNew. Other processes appending to the same
  // file wait: from measuring the file to the sync, it holds the file's
  // exclusive lock. A failure cuts the
  // file back to its size before the record, and the RuntimeError goes on.
  void AppendRecord(const std::function<void()>& write);

  // Closes without writing what is buffered; an unfinished replacement is
  // removed and the old file stays. Never fails.
  void Abandon() { Discard(); }
  // Closes; a replacement takes the file's place. Failures throw (101 for a
  // written file). Closing a closed file does nothing.
  void Close();

 private:
  enum class Mode { kClosed, kRead, kWrite, kScreen, kPrinter };
  int OpenForWrite(const std::string& name, int flags, bool atomic);
  // Takes over an open descriptor for reading or writing from its start.
  void Adopt(int fd, bool owns, const std::string& name, Mode mode);
  bool FillBuffer();
  int PeekByte();  // -1 at the end (or Ctrl-Z)
  void OpenReplacement();
  void FlushBuffer();
  // Hands a full buffer to the writer thread, started for the first one.
  void HandOff();
  // Waits for the writer; throws 101 if one of its writes failed.
  void WaitForWriter();
  void Discard();

  Mode mode_ = Mode::kClosed;
  std::string name_;
  int fd_ = -1;
  bool owns_fd_ = true;
  pid_t printer_pid_ = -1;
  bool replacing_ = false;  // RewriteAtomic: the file is replaced at Close
  bool to_terminal_ = false;  // a terminal device: text filtered like the screen
  std::string temp_name_;   // the replacement, once its first bytes are out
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

// ---------------------------------------------------------------------------
// Reading a long text file fast.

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

// Deletes a file; returns 0 or a DOS error code.
int DeleteFile(const std::string& name);
// Test hook: DeleteFile calls `hook` instead and returns its code; null
// restores the real deletion.
void SetDeleteFileForTesting(std::function<int(const std::string&)> hook);
bool FileExists(const std::string& name);

// Names in the current directory whose extension (after the last dot) equals
// `extension` (".PIX") in any letter case, directories included, in name
// order, listed once when called.
std::vector<std::string> FindFilesWithExtension(std::string_view extension);

// ---------------------------------------------------------------------------
// Clock, random source, command line.

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct Date {
  int year = 1994, month = 1, day = 1, day_of_week = 6;
};

TimeOfDay GetTime();
Date GetDate();
// Seeds the random source from the clock.
void Randomize();
// A uniform random integer from 0 to n - 1 (0 when n <= 0).
int Random(int n);

// Test hooks: null restores the real source.
void SetClockForTesting(std::function<TimeOfDay()> clock);
void SetRandomForTesting(std::function<int(int)> random);

void SetCommandLine(int argc, char** argv);
void SetCommandLine(std::vector<std::string> args);  // args[0] = program
int ParamCount();
// Parameter n; 0 is the full path of the running program.
std::string ParamStr(int n);

// ---------------------------------------------------------------------------
// The terminal driver (ncurses), the console backend of the real program.

// Opens the controlling terminal (not stdin/stdout) and takes it over: white
// on red on the alternate screen. Returns null when there is no controlling
// terminal. Ctrl-C, SIGINT, SIGTERM and SIGHUP make the next key read throw
// RuntimeError::Interrupted.
std::unique_ptr<ConsoleBackend> OpenTerminalConsole();
// Gives the terminal back exactly as it was; safe to call more than once.
void RestoreTerminal();
