// TOURNIX.DAT as the scoring pass of the standings reads it, against the
// weights and results loaded from the other files.
// Input: flags, then TOURNIX.DAT, WEIGHTS.DAT, FIELD.DAT, ROUND1.DAT, ...,
// ROUND6.DAT.
#include "entries/entries.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "scoring/scoring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = SplitInput(data, size);
  ResetForInput();
  std::vector<std::string> names = {"TOURNIX.DAT", "WEIGHTS.DAT"};
  names.insert(names.end(), RoundFileName, RoundFileName + kRounds + 1);
  WriteParts(input.parts, names);
  Debug = (input.flags & kFlagDebug) != 0;

  try {
    LoadResults();
    if (KeepRunning) ScoreAllEntries();
    FUZZ_CHECK(!PicksFile.IsOpen() && !WeightsFile.IsOpen());
  } catch (const RuntimeError& e) {
    // A weight that is not a 16-bit number is the one fatal read.
    FUZZ_CHECK(e.Message().rfind("Runtime error 106 at WEIGHTS.DAT line ", 0) == 0);
  }
  CheckScreen();
  // The next reset frees what the pass built; the leak checker sees the rest.
  return 0;
}
