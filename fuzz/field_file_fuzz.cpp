// FIELD.DAT and ROUND1.DAT..ROUND6.DAT as the start-up load reads them.
// Input: flags, then up to seven parts: FIELD.DAT, ROUND1.DAT, ..., ROUND6.DAT.
// Flags bit 1 loads twice, as results entry does after writing a round;
// bits 2..7 leave out FIELD.DAT, ROUND1.DAT, ..., ROUND5.DAT (gaps).
#include <algorithm>

#include "bracket/bracket.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"

namespace {
constexpr uint8_t kFlagLoadTwice = 2;
constexpr int kFirstMissingBit = 2;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = SplitInput(data, size);
  ResetForInput();
  int highest_file = -1;
  for (int r = 0; r <= kRounds && r < static_cast<int>(input.parts.size()); ++r) {
    if (r < 8 - kFirstMissingBit && (input.flags >> (kFirstMissingBit + r)) & 1) continue;
    WriteFile(RoundFileName[r], input.parts[r]);
    highest_file = r;
  }
  Debug = (input.flags & kFlagDebug) != 0;

  try {
    LoadResults();
    if (KeepRunning && (input.flags & kFlagLoadTwice)) LoadResults();
  } catch (const RuntimeError& e) {
    UnexpectedError(e);  // reading a regular file never fails
  }

  FUZZ_CHECK(!ResultsFile.IsOpen());
  FUZZ_CHECK(ResultsThroughRound >= -1 && ResultsThroughRound <= highest_file);
  if (KeepRunning) {
    // Every file was read whole and every winner fits its game.
    FUZZ_CHECK(ResultsThroughRound == highest_file);
    FUZZ_CHECK(IsConsistent(Results));
  }
  CheckScreen();
  return 0;
}
