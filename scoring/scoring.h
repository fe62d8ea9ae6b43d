// scoring.h: the round weights, the pool standings and the two other reports.
//
// Scores are never stored: every standings report reads WEIGHTS.DAT and the
// whole picks file again and compares each pick with Results.
#pragma once

#include <cstdint>
#include <vector>

#include "bracket/bracket.h"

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

using StandingName = BoundedString<32>;

// One player's standing. The sums are wide so that any weights give the true
// totals.
struct StandingEntry {
  StandingName Name;
  int64_t Score = 0;          // points earned by correct picks
  int64_t StillPossible = 0;  // points that picks of undecided rounds can still earn
  int64_t MaxPossible = 0;    // Score + StillPossible, the sort key
};

extern int64_t PlayerCount;  // entries read in the current scoring pass

// Option P: scores every entry and reports the standings.
void ReportPoolResults();
// Loads the weights and scores every entry of TOURNIX.DAT into the standings;
// clears KeepRunning on a fatal error.
void ScoreAllEntries();
// Reads and scores the next entry of the open picks file; its standing is
// kept unless the file ran out inside it.
void ScoreEntry();
// Reads and scores the picks of round r of the entry at hand.
void ScoreRound(int r);
// Adds what one pick of undecided round r can still earn.
void AddStillPossible(int r, const TeamName& pick);
// Keeps a scored entry for the standings.
void InsertStanding(const StandingEntry& entry);
// Writes the standings, highest MaxPossible first and ties in file order, to
// ReportFile, and lets them go.
void PrintStandings();
// No standings, PlayerCount 0.
void ResetStandings();

// ---------------------------------------------------------------------------
// Game results report (SYNONYMS.DAT: optional words used for "defeated").

using Synonym = BoundedString<24>;
constexpr int kMaxSynonyms = 256;

extern Synonym Synonyms[kMaxSynonyms + 1];  // 1..SynonymCount in use
extern int16_t SynonymCount;
extern TextFile SynonymsFile;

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

// One entry of the picks file as it stands: nothing stripped or checked.
struct PicksEntry {
  LongString player;
  Bracket picks;  // rounds 1..6
};

// Option A: every entry of the picks file as a bracket.
void ReportAllPicks();
// Reads the next entry of the open picks file; lines missing at the end of
// the file come back empty.
void ReadPicksEntry(PicksEntry& entry);
// Writes the 25-line block of one entry to ReportFile; `count` is the number
// of entries printed before it.
void PrintPicksEntry(const PicksEntry& entry, int64_t count);
// The text with blanks appended up to 19 characters.
std::string PadTeamName(std::string_view text);

// ---------------------------------------------------------------------------

// Start-up values of this subsystem's state.
void ResetScoringState();
// Closes this subsystem's files at an abrupt end without writing anything.
void AbandonScoringFiles();
