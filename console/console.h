// console.h: what every screen of the console shares: the pause, the
// report destination, and the turning of the pool core's failures into the
// console's fatal ending.
#pragma once

#include <string_view>

#include "platform/text_file.h"
#include "pool/byte_sink.h"
#include "pool/pool_files.h"

// Empty line, "  Hit any key to continue ...", empty line, then one key.
void PauseForKey();

extern bool ReportOpen;      // true from a successful OpenReport to CloseReport
extern TextFile ReportFile;  // where the report at hand is written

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
