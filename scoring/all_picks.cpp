// Option A: every entry of the picks file printed as a bracket.
#include "pool/all_picks.h"

#include <string>

#include "console/console.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "scoring/scoring.h"

void ReportAllPicks() {
  ClrScr();
  OpenReport();
  ReportFileSink sink;
  AllPicksPass pass;
  if (Debug) {
    pass = WriteAllPicksReport("", sink, [](int64_t count, std::string_view player) {
      WriteLn("  Writing picks for player #" + IntText(count) + " " + std::string(player));
    });
  } else {
    // The row lives only in this block, so it is destroyed before the messages below are written.
    ProgressRow progress("Writing all picks", "entries");
    pass = WriteAllPicksReport("", sink, nullptr, ReportPassOptions(&progress));
  }
  // A picks file that cannot be opened does not end the function: the reason goes to the screen,
  // and the report is still closed below.
  if (pass.open_code != 0) {
    WriteLn();
    WriteLn("  Unable to open file " + std::string(kPicksFileName) + " due to error " +
            IntText(pass.open_code));
    WriteLn();
  }
  if (pass.io) FailWith(*pass.io);
  CloseReport();
}
