// Loading FIELD.DAT and ROUND1.DAT..ROUND6.DAT into Results: the core reads
// and checks each file; the trace and the messages are the console's.
#include <array>

#include "bracket/bracket.h"
#include "console/console.h"
#include "platform/pool_io.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "pool/pool_write.h"
#include "pool/results.h"

namespace {

using ResultsIdentity = std::array<FileIdentity, kRounds + 1>;

// FIELD.DAT and the round files as LoadResults last found them.
ResultsIdentity ReadIdentity;

ResultsIdentity CurrentIdentity() {
  ResultsIdentity id;
  for (int r = 0; r <= kRounds; ++r) id[r] = IdentifyFile(PoolFilePath("", RoundFileName[r]));
  return id;
}

}  // namespace

void LoadResults() {
  // A change of several files being made, or cut short: waited for, or
  // completed, so that no half of it is read.
  if (PoolChangePending("")) LockPoolForWrite();
  // Looked at before they are read: a change made while they are read is
  // seen at the next look.
  ReadIdentity = CurrentIdentity();
  for (int8_t r = 0; r <= kRounds; ++r) {
    if (KeepRunning) LoadRound(r);
  }
}

void NoteResultsFilesRead() { ReadIdentity = CurrentIdentity(); }

bool ResultsFilesChanged() { return CurrentIdentity() != ReadIdentity; }

bool ReloadResultsIfChanged() {
  if (!ResultsFilesChanged()) return false;
  Results = Bracket{};
  ResultsThroughRound = -1;
  LoadResults();
  return true;
}

void ShowResultsReread() {
  WriteLn("  The pool's files were changed by another program; they were read again.");
}

void LoadRound(int8_t r) {
  using Status = RoundFileRead::Status;
  const std::string& name = RoundFileName[r];
  if (Debug) {
    WriteLn("  Looking for results file " + name + " for the results of the " +
            IntText(GamesInRound(r)) + " games in round " + IntText(r));
  }
  const RoundFileRead read = ReadRoundFile("", r, Results[r > 0 ? r - 1 : 0]);
  if (read.status == Status::kMissing) {
    if (Debug) WriteLn("  Results for round " + IntText(r) + " have not been entered yet");
    return;
  }
  ResultsThroughRound = r;
  if (Debug) WriteLn("  Results for round " + IntText(r) + " already entered");
  for (int g = 1; g <= read.games_read; ++g) Results[r][g] = read.teams[g];
  switch (read.status) {
    case Status::kShort:
      Write("\a");
      WriteLn("  Unexpected end of file in results file for round" + IntText(r) + "!");
      KeepRunning = false;
      break;
    case Status::kInconsistent:
      WriteLn();
      Write("\a");
      WriteLn("  The results file for round " + IntText(r) + " contains inconsistent data!");
      WriteLn("  In the game between " + read.first.str() + " and " + read.second.str() + ",");
      WriteLn("  the results file indicates the winner is " + read.teams[read.games_read].str() +
              ".");
      WriteLn();
      KeepRunning = false;
      break;
    case Status::kIoFailure: FailWith(read.io);
    default: break;
  }
}
