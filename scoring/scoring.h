// scoring.h: the round weights, the pool standings and the two other reports.
//
// Scores are never stored: every standings report reads WEIGHTS.DAT and the
// whole picks file again and compares each pick with Results.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "bracket/bracket.h"
#include "platform/text.h"
#include "platform/text_file.h"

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

// One player's standing, compact so that a million fit in little memory.
// 32 bits hold any sum: 63 picks, each worth at most 64 slots of a weight of
// at most 32768 points.
struct StandingEntry {
  int32_t Score = 0;          // points earned by correct picks
  int32_t StillPossible = 0;  // points that picks of undecided rounds can still earn
  int32_t MaxPossible = 0;    // Score + StillPossible, the sort key
  uint8_t NameLength = 0;
  char Name[StandingName::kMaxLength] = {};  // the player line cut to 32, quotes stripped
  std::string_view NameText() const { return std::string_view(Name, NameLength); }
};

extern int64_t PlayerCount;  // entries read in the current scoring pass

// Option P: scores every entry and reports the standings.
void ReportPoolResults();
// Loads the weights and scores every entry of TOURNIX.DAT into the standings;
// clears KeepRunning on a fatal error.
void ScoreAllEntries();
// Scores one entry from lines of the picks file, its player line first; its
// standing is kept unless the file ran out inside it (fewer than 64 lines).
void ScoreEntry(const LineSpan& lines);
// Scores the picks of round r of the entry at hand.
void ScoreRound(int r);
// Adds what one pick of undecided round r can still earn.
void AddStillPossible(int r, std::string_view pick);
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
// The texts are views of lines of a LineSpan.
struct PicksEntry {
  std::string_view player;                                  // at most 255 characters
  std::string_view picks[kRounds + 1][kFieldSize / 2 + 1];  // rounds 1..6, at most 19 each
};

// Option A: every entry of the picks file as a bracket.
void ReportAllPicks();
// Takes an entry from lines of the picks file, its player line first; lines
// missing at the end of the file come back empty.
void ReadPicksEntry(const LineSpan& lines, PicksEntry& entry);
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
