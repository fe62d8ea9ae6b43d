// The start-up state of the scoring subsystem.
#include "scoring/scoring.h"

void ResetScoringState() {
  for (int16_t& w : Weights) w = 0;
  for (Synonym& s : Synonyms) s = "";
  SynonymCount = 0;
  ResetStandings();
  AbandonScoringFiles();
}

void AbandonScoringFiles() {
  WeightsFile.Abandon();
}
