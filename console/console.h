// console.h: what every screen of the console shares: the pause, the
// report destination, and the turning of the pool core's failures into the
// console's fatal ending.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/text_file.h"
#include "pool/byte_sink.h"
#include "pool/entry_scan.h"
#include "pool/pool_files.h"

// Empty line, "  Hit any key to continue ...", empty line, then one key.
void PauseForKey();

// Where a report goes: a file, a terminal device (its text filtered as the
// screen shows it), standard output (the screen model when standard output
// is the console) or the printer (through the print spooler). Opens return 0
// or a DOS error code; failures later on throw RuntimeError.
class ReportDestination {
 public:
  ReportDestination() = default;
  ~ReportDestination() { Abandon(); }
  ReportDestination(const ReportDestination&) = delete;
  ReportDestination& operator=(const ReportDestination&) = delete;

  // Create or truncate a file in place. On a terminal device the text is
  // written as PrintableText, as the screen shows it.
  int Rewrite(const std::string& name);
  // The screen model when standard output is the console, else descriptor 1.
  int OpenStandardOutput();
  // The lines go to the print spooler (`lp`, else `lpr`). A report abandoned
  // before Close is not printed: the spooler is stopped before its input
  // ends. When it fails, the write error (101) carries the first line of its
  // standard error. SIGINT, SIGTERM and SIGHUP, noted by the terminal, stop
  // the report at the next write or at Close.
  int OpenPrinter();

  bool IsOpen() const { return kind_ != Kind::kClosed; }
  bool IsScreen() const { return kind_ == Kind::kScreen; }

  // Lines end with CR LF (on the screen, as WriteLn ends them).
  void Write(std::string_view text);
  void WriteLine(std::string_view text = "");
  // Closes; failures throw (101). Closing a closed destination does nothing.
  void Close();
  // Closes without writing what is buffered and without printing. Never fails.
  void Abandon();

 private:
  enum class Kind { kClosed, kScreen, kFile, kTerminal, kPrinter };
  // A failed write to the printer: the signal that stopped it, else 101 with
  // the print command's reason.
  [[noreturn]] void FailPrinter();
  // Ends the print command once its input is closed; its reason when it
  // failed ("" when it printed). A signal noted meanwhile stops it.
  std::string FinishPrinter();

  Kind kind_ = Kind::kClosed;
  TextFile file_;
  int printer_pid_ = -1;
  int printer_errors_fd_ = -1;  // what the print command writes to its stderr
};

extern bool ReportOpen;               // true from a successful OpenReport to CloseReport
extern ReportDestination ReportFile;  // where the report at hand is written

// Asks where the report goes until a destination opens: a file, the printer
// (PRN, LPT1) or standard output; a name that leads to one of the pool's
// own files is refused with code 5.
void OpenReport();
// Closes the destination that OpenReport opened, if any.
void CloseReport();

// The core's reports written into ReportFile.
class ReportFileSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { ReportFile.Write(bytes); }
};

// Ends the program as "Runtime error <code> at <location>.".
[[noreturn]] void FailWith(const IoFailure& failure);

class PoolWrite;
// Takes the pool's lock for one write of the console, after which the pool
// is recovered (pool/pool_write.h; a failure there ends the program as
// FailWith). While another program holds it past the wait, says which and
// asks "  Try again? "; null unless the answer begins with Y. Hold the
// result only while writing, never across a prompt.
std::unique_ptr<PoolWrite> LockPoolForWrite();

// The last row of the screen while long work runs: what is being done and a
// count, "  Writing the standings: 5000 of 90000 players", redrawn at most a
// few times a second. Only the screen model holds it (never a report), and
// Clear puts the row back as it was before anything else is written.
class ProgressRow {
 public:
  // `total` 0: no "of N".
  ProgressRow(std::string what, std::string unit, int64_t total = 0);
  ~ProgressRow() { Clear(); }
  ProgressRow(const ProgressRow&) = delete;
  ProgressRow& operator=(const ProgressRow&) = delete;
  // Shows the count (on the console's thread), unless the row was drawn less
  // than a tenth of a second ago.
  void Show(int64_t count);
  // Restores the row and shows the screen; nothing if the row is not shown.
  void Clear();

 private:
  std::string what_, unit_;
  int64_t total_;
  bool shown_ = false;
  ScreenCell saved_[kScreenColumns];
  std::chrono::steady_clock::time_point drawn_{};
};

// The threads of the pool core's passes: 0, every core. Only the benchmark
// and tests change it; the console has no option for it.
extern unsigned PassThreadCount;

// How the console runs a pass of the core that writes into ReportFile: a
// report to the screen model goes on the console's thread alone; to a file or
// the printer, on every core, with `progress` (when given) on the last row.
PassOptions ReportPassOptions(ProgressRow* progress);
