// Option R: the winners of the next round, one game screen per game.
#include "bracket/bracket.h"
#include "console/console.h"
#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "pool/pool_write.h"
#include "pool/results.h"

namespace {

// True when the round's file can be read now: another tournix on the pool
// has entered the round since this one loaded it.
bool EnteredMeanwhile(int8_t round) {
  return ReadRoundFile("", round, Results[round - 1]).status != RoundFileRead::Status::kMissing;
}

}  // namespace

// Writes the round file from the chosen winners, then reloads every file.
// The file is put in place only when the last game has been chosen, so an
// interrupted round leaves no file; only while no other process has made
// it, whose file is kept; and only while the files it was read from are
// as they were, so that a round is never written on pairings another
// program has corrected meanwhile.
void EnterRoundResults() {
  ClrScr();
  const int8_t round = static_cast<int8_t>(ResultsThroughRound + 1);
  WriteLn();
  if (round < 1 || round > kRounds) return;  // the menu offers rounds 1..6 only
  const std::string& name = RoundFileName[round];
  if (int code = CheckPoolFileWritable("", name, true); code != 0) {
    WriteLn();
    WriteLn("  Unable to open file " + name + " due to error " + IntText(code));
    WriteLn();
    KeepRunning = false;
    return;
  }
  if (EnteredMeanwhile(round)) {
    WriteLn("  The results for round " + IntText(round) + " were entered meanwhile, in " + name +
            ".");
    LoadResults();
    return;
  }
  if (ReloadResultsIfChanged()) {
    ShowResultsReread();
    return;
  }
  std::vector<TeamName> winners;
  for (int game = 1; game <= GamesInRound(round); ++game) {
    const TeamName winner =
        ChooseWinner("", round, static_cast<int8_t>(game), Results[round - 1][2 * game - 1],
                     Results[round - 1][2 * game], false);
    winners.push_back(winner);
  }
  std::unique_ptr<PoolWrite> write = LockPoolForWrite();
  if (!write) {
    ListUnsavedTeams(winners, 3);
  } else if (FileExists(PoolFilePath("", name))) {
    ShowUnsavedTeams(name, winners, 3);
  } else if (ResultsFilesChanged()) {
    ShowResultsReread();
    ListUnsavedTeams(winners, 3);
  } else {
    PoolChange change("");
    change.Create(name, RoundFileBytes(winners));
    const int code = change.Commit(*write);
    if (code == kDosFileExists)
      ShowUnsavedTeams(name, winners, 3);
    else if (code != 0)
      throw RuntimeError::Io(kWriteError, PoolFilePath("", name));
  }
  write.reset();
  Results = Bracket{};
  ResultsThroughRound = -1;
  LoadResults();
}
