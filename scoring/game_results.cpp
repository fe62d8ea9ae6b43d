// Option G: the game results report, with words from SYNONYMS.DAT.
#include <string>

#include "platform/clock.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "scoring/scoring.h"
#include "shell/shell.h"

Synonym Synonyms[kMaxSynonyms + 1];
int16_t SynonymCount = 0;
TextFile SynonymsFile;

void ReportGameResults() {
  OpenReport();
  for (int r = 1; r <= ResultsThroughRound; ++r) ReportRound(r);
  CloseReport();
}

void ReportRound(int r) {
  LoadSynonyms();  // read anew for every round's section
  ReportFile.WriteLine();
  ReportFile.WriteLine("  In round " + IntText(r) + " ...");
  ReportFile.WriteLine();
  for (int g = 1; g <= GamesInRound(r); ++g) {
    const TeamName& winner = Results[r][g];
    const TeamName& first = Results[r - 1][2 * g - 1];
    const TeamName& second = Results[r - 1][2 * g];
    const TeamName& loser = winner == first ? second : first;
    ReportFile.WriteLine("  " + winner.str() + " " + ChooseVictoryWord().str() + " " + loser.str());
  }
}

void LoadSynonyms() {
  SynonymCount = 0;
  if (SynonymsFile.OpenRead("SYNONYMS.DAT") != 0) return;
  while (!SynonymsFile.Eof() && SynonymCount < kMaxSynonyms) {
    ++SynonymCount;
    Synonyms[SynonymCount] = SynonymsFile.ReadLine(Synonym::kMaxLength);
  }
  SynonymsFile.Close();
}

Synonym ChooseVictoryWord() {
  if (SynonymCount == 0) return "defeated";
  return Synonyms[Random(SynonymCount) + 1];
}
