// Option R: the winners of the next round, one game screen per game.
#include "bracket/bracket.h"
#include "platform/screen.h"
#include "pool/results.h"

namespace {

// True when the round's file can be read now: another tournix on the pool
// has entered the round since this one loaded it.
bool EnteredMeanwhile(int8_t round) {
  return ReadRoundFile("", round, Results[round - 1]).status != RoundFileRead::Status::kMissing;
}

}  // namespace
#include "platform/text.h"

// Writes the round file from the chosen winners, then reloads every file.
// The file is put in place only when the last game has been chosen, so an
// interrupted round leaves no file; and only while no other process has made
// it, whose file is kept.
void EnterRoundResults() {
  ClrScr();
  const int8_t round = static_cast<int8_t>(ResultsThroughRound + 1);
  WriteLn();
  if (round < 1 || round > kRounds) return;  // the menu offers rounds 1..6 only
  const std::string& name = RoundFileName[round];
  if (int code = ResultsFile.CreateAtomic(PoolFilePath("", name)); code != 0) {
    WriteLn();
    WriteLn("  Unable to open file " + name + " due to error " + IntText(code));
    WriteLn();
    KeepRunning = false;
    return;
  }
  if (EnteredMeanwhile(round)) {
    ResultsFile.Abandon();
    WriteLn("  The results for round " + IntText(round) + " were entered meanwhile, in " + name +
            ".");
    LoadResults();
    return;
  }
  std::vector<TeamName> winners;
  for (int game = 1; game <= GamesInRound(round); ++game) {
    const TeamName winner =
        ChooseWinner("", round, static_cast<int8_t>(game), Results[round - 1][2 * game - 1],
                     Results[round - 1][2 * game], false);
    winners.push_back(winner);
  }
  ResultsFile.Write(RoundFileBytes(winners));
  if (!ResultsFile.Close()) ShowUnsavedTeams(name, winners, 3);
  LoadResults();
}
