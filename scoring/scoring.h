// scoring.h: the round weights, the pool standings and the two other reports.
#pragma once

#include "bracket/bracket.h"

extern int16_t Weights[kRounds + 1];  // points per correct pick, rounds 1..6
extern TextFile WeightsFile;

// Option W: the six round weights, written to WEIGHTS.DAT.
void EnterWeights();
// Option P: score every entry and report the standings.
void ReportPoolResults();
// Option G: every decided game, round by round.
void ReportGameResults();
// Option A: every entry of the picks file as a bracket.
void ReportAllPicks();

// Start-up values of this subsystem's state.
void ResetScoringState();
// Closes this subsystem's files at an abrupt end without writing anything.
void AbandonScoringFiles();
