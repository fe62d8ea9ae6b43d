// Option R: the winners of the next round, one game screen per game.
#include "bracket/bracket.h"

#include "platform/screen.h"
#include "platform/text.h"

// Writes the round file from the chosen winners, then reloads every file.
// The file is replaced only when the last game has been chosen, so an
// interrupted round leaves the old file (or none) in place.
void EnterRoundResults() {
  ClrScr();
  const int8_t round = static_cast<int8_t>(ResultsThroughRound + 1);
  WriteLn();
  if (round < 1 || round > kRounds) return;  // the menu offers rounds 1..6 only
  const std::string& name = RoundFileName[round];
  if (int code = ResultsFile.RewriteAtomic(name); code != 0) {
    WriteLn();
    WriteLn("  Unable to open file " + name + " due to error " + IntText(code));
    WriteLn();
    KeepRunning = false;
    return;
  }
  for (int game = 1; game <= GamesInRound(round); ++game) {
    const TeamName winner =
        ChooseWinner("", round, static_cast<int8_t>(game), Results[round - 1][2 * game - 1],
                     Results[round - 1][2 * game], false);
    ResultsFile.WriteLine(winner.str());
  }
  ResultsFile.Close();
  LoadResults();
}
