// Option G: the game results report, with words from SYNONYMS.DAT.
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "scoring/scoring.h"

// Element 0 is never filled: loading writes from index 1 and the copies start there too.
Synonym Synonyms[kMaxSynonyms + 1];
int16_t SynonymCount = 0;

void ReportGameResults() {
  OpenReport();
  // With no round decided the loop does not run, and the report is opened and closed empty.
  for (int r = 1; r <= ResultsThroughRound; ++r) ReportRound(r);
  CloseReport();
}

void ReportRound(int r) {
  LoadSynonyms();  // read anew for every round's section
  std::vector<Synonym> words(Synonyms + 1, Synonyms + 1 + SynonymCount);
  ReportFileSink sink;
  WriteRoundReport(Results, r, words, Random, sink);
}

void LoadSynonyms() {
  const SynonymsRead read = ReadSynonyms("");
  if (read.io) FailWith(*read.io);
  SynonymCount = static_cast<int16_t>(read.words.size());
  // A shorter list leaves old words behind it, so readers must stop at SynonymCount.
  for (int i = 0; i < SynonymCount; ++i) Synonyms[i + 1] = read.words[i];
}

Synonym ChooseVictoryWord() {
  return ::ChooseVictoryWord(std::vector<Synonym>(Synonyms + 1, Synonyms + 1 + SynonymCount),
                             Random);
}
