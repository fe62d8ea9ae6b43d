// The bracket model and the shared program state.
#include "bracket/bracket.h"

#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_file.h"

const std::string kEscString(1, static_cast<char>(kEsc));

Bracket Results;
Bracket Picks;
int8_t ResultsThroughRound = -1;
bool KeepRunning = true;
bool Debug = false;
std::string RoundFileName[kRounds + 1];
LongString PlayerName;
LongString Tiebreaker;
LongString Answer;
TextFile ResultsFile;

bool IsYes(std::string_view answer) { return !answer.empty() && UpCase(answer[0]) == 'Y'; }

void ShowUnsavedTeams(const std::string& file, const std::vector<TeamName>& teams, int columns) {
  WriteLn("  " + file + " was written meanwhile by another program; it is kept.");
  ListUnsavedTeams(teams, columns);
}

void ListUnsavedTeams(const std::vector<TeamName>& teams, int columns) {
  WriteLn("  What you typed was not saved:");
  WriteLn();
  const bool numbered = columns < 4;
  // Rounds up so that leftover teams get a row: 5 teams in 2 columns make (5 + 2 - 1) / 2 = 3
  // rows.
  const size_t rows = (teams.size() + columns - 1) / columns;
  for (size_t row = 0; row < rows; ++row) {
    std::string line = numbered ? "  " : "";
    // Stepping by rows fills the list down the columns: 64 teams in 4 columns give 16 rows, and
    // row 0 shows indexes 0, 16, 32 and 48.
    for (size_t i = row; i < teams.size(); i += rows) {
      std::string cell = teams[i].str();
      if (numbered) cell = (i + 1 < 10 ? " " : "") + IntText(static_cast<int>(i + 1)) + " " + cell;
      // A cell is padded when another follows on its row; 24 holds a two-digit number, a blank and
      // a 19-character name with two blanks to spare.
      if (i + rows < teams.size()) cell.resize(numbered ? 24 : 20, ' ');
      line += cell;
    }
    WriteLn(line);
  }
}
