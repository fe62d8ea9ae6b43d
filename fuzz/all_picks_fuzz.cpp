// TOURNIX.DAT as the all-picks report reads it. Input: flags, then
// TOURNIX.DAT. The report goes to REPORT.TXT, opened beforehand, so no key is
// needed.
#include "entries/entries.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "scoring/scoring.h"
#include "shell/shell.h"
#include "tests/scripted_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = SplitInput(data, size);
  ResetForInput();
  WriteParts(input.parts, {"TOURNIX.DAT"});
  Debug = (input.flags & kFlagDebug) != 0;
  ScriptedConsole console;  // no keys: asking for one fails the check below

  FUZZ_CHECK(ReportFile.Rewrite("REPORT.TXT") == 0);
  ReportOpen = true;
  try {
    ReportAllPicks();
  } catch (const RuntimeError& e) {
    UnexpectedError(e);  // the report reads and writes regular files only
  }
  FUZZ_CHECK(!PicksFile.IsOpen() && !ReportOpen && KeepRunning);
  // Every entry is a block of 25 lines, and no line of the file can hold a
  // line end, so the report has 25 lines per entry.
  FUZZ_CHECK(CountCrLf(ReadFile("REPORT.TXT")) % 25 == 0);
  CheckScreen();
  return 0;
}
