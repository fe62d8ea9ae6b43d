// Loading FIELD.DAT and ROUND1.DAT..ROUND6.DAT into Results, with the checks
// of each winner against its game.
#include "bracket/bracket.h"

#include "platform/screen.h"
#include "platform/text.h"

void LoadResults() {
  for (int8_t r = 0; r <= kRounds; ++r) {
    if (KeepRunning) LoadRound(r);
  }
}

void LoadRound(int8_t r) {
  const std::string& name = RoundFileName[r];
  if (Debug) {
    WriteLn("  Looking for results file " + name + " for the results of the " +
            IntText(GamesInRound(r)) + " games in round " + IntText(r));
  }
  if (ResultsFile.OpenRead(name) != 0) {
    if (Debug) WriteLn("  Results for round " + IntText(r) + " have not been entered yet");
    return;
  }
  ResultsThroughRound = r;
  if (Debug) WriteLn("  Results for round " + IntText(r) + " already entered");
  for (int g = 1; g <= GamesInRound(r) && KeepRunning; ++g) {
    if (ResultsFile.Eof()) {
      Write("\a");
      WriteLn("  Unexpected end of file in results file for round" + IntText(r) + "!");
      KeepRunning = false;
      break;
    }
    TeamName name19 = ResultsFile.ReadLine(TeamName::kMaxLength);
    TeamName team = StripQuotes(name19.str());
    if (r >= 1) {
      const TeamName& first = Results[r - 1][2 * g - 1];
      const TeamName& second = Results[r - 1][2 * g];
      if (!(team == second) && !(team == first)) {
        WriteLn();
        Write("\a");
        WriteLn("  The results file for round " + IntText(r) + " contains inconsistent data!");
        WriteLn("  In the game between " + first.str() + " and " + second.str() + ",");
        WriteLn("  the results file indicates the winner is " + team.str() + ".");
        WriteLn();
        KeepRunning = false;
      }
    }
    Results[r][g] = team;
  }
  ResultsFile.Close();
}
