// scoring.h: the round weights, the pool standings and the two other reports.
//
// Scores are never stored: every standings report reads WEIGHTS.DAT and the
// whole picks file again and compares each pick with Results. The scoring,
// the order and the report bytes are the pool core's (pool/); this floor
// holds the program state, the prompts and the messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "bracket/bracket.h"
#include "pool/game_results.h"
#include "pool/standings.h"

// ---------------------------------------------------------------------------
// Round weights (WEIGHTS.DAT: six integer lines, rounds 1 to 6).

extern int16_t Weights[kRounds + 1];  // points per correct pick, rounds 1..6
extern TextFile WeightsFile;

// Option W: asks for the six round weights and replaces WEIGHTS.DAT with them
// once the sixth is in; clears KeepRunning when the file cannot be written.
void EnterWeights();
// Fills Weights[1..6] from WEIGHTS.DAT, or writes why it cannot and clears
// KeepRunning.
void LoadWeights();

// ---------------------------------------------------------------------------
// Scoring and standings.

extern int64_t PlayerCount;  // entries read in the current scoring pass

// Option P: scores every entry and reports the standings.
void ReportPoolResults();
// Loads the weights and scores every entry of TOURNIX.DAT into the standings
// (with the trace of the debug mode); clears KeepRunning on a fatal error.
void ScoreAllEntries();
// Writes the standings of the last ScoreAllEntries to ReportFile, and lets
// them go.
void PrintStandings();
// No standings, PlayerCount 0.
void ResetStandings();

// ---------------------------------------------------------------------------
// Game results report (SYNONYMS.DAT: optional words used for "defeated").

extern Synonym Synonyms[kMaxSynonyms + 1];  // 1..SynonymCount in use
extern int16_t SynonymCount;

// Option G: every decided game, round by round.
void ReportGameResults();
// Writes the section of round r (1..6) to ReportFile.
void ReportRound(int r);
// Fills Synonyms from SYNONYMS.DAT; no file means none.
void LoadSynonyms();
// "defeated", or a synonym drawn at random, each equally likely.
Synonym ChooseVictoryWord();

// ---------------------------------------------------------------------------
// All picks report.

// Option A: every entry of the picks file as a bracket.
void ReportAllPicks();

// ---------------------------------------------------------------------------

// Start-up values of this subsystem's state.
void ResetScoringState();
// Closes this subsystem's files at an abrupt end without writing anything.
void AbandonScoringFiles();
