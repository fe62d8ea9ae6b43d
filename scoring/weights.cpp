// Option W and WEIGHTS.DAT.
#include "scoring/scoring.h"

int16_t Weights[kRounds + 1];
TextFile WeightsFile;

void EnterWeights() {}

void ResetScoringState() {
  for (int16_t& w : Weights) w = 0;
  WeightsFile.Abandon();
}
void AbandonScoringFiles() { WeightsFile.Abandon(); }
