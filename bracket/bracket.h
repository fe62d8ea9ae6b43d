// bracket.h: the tournament bracket and the program state that every part
// shares: the field and results, one player's picks, the bracket file names
// and the flags that steer the program.
//
// 64 teams in 4 regions of 16 play 6 rounds, 63 games. Round 0 of a bracket
// is the field; slot g of round r >= 1 holds the winner of game g of round r,
// played between slots 2g - 1 and 2g of round r - 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/text.h"
#include "platform/text_file.h"

using TeamName = BoundedString<19>;

constexpr int kRounds = 6;
constexpr int kFieldSize = 64;

// Rounds 0..6, slots 1..64 (slot 0 unused).
struct Bracket {
  std::array<std::array<TeamName, kFieldSize + 1>, kRounds + 1> slots;
  std::array<TeamName, kFieldSize + 1>& operator[](int round) { return slots[round]; }
  const std::array<TeamName, kFieldSize + 1>& operator[](int round) const { return slots[round]; }
};

// 64 for round <= 0, else 64 halved `round` times: 32, 16, 8, 4, 2, 1.
constexpr int GamesInRound(int round) {
  return round <= 0 ? kFieldSize : round > kRounds ? 0 : kFieldSize >> round;
}
// Field slot of team t (1..16) of region k (1..4).
inline int FieldSlot(int region, int team) { return (region - 1) * 16 + team; }
// `s` without one double quote at the start, then one at the end (a view
// into `s`).
inline std::string_view StripQuotes(std::string_view s) {
  if (!s.empty() && s.front() == '"') s.remove_prefix(1);
  if (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}
// True when every filled slot of rounds 1..6 equals one of its game's teams.
bool IsConsistent(const Bracket& bracket);

// The one-character string ESC that ChooseWinner returns for the escape key.
extern const std::string kEscString;

// Program state.
extern Bracket Results;  // the field and the real winners
extern Bracket Picks;    // one player's bracket
extern int8_t ResultsThroughRound;  // -1 no field; n: results in through round n
extern bool KeepRunning;
extern bool Debug;
extern std::string RoundFileName[kRounds + 1];  // FIELD.DAT, ROUND1.DAT..ROUND6.DAT
extern LongString PlayerName;  // the player line of the entry at hand
extern LongString Tiebreaker;  // typed for a .PIX file
extern LongString Answer;      // yes/no answers and scratch input
extern TextFile ResultsFile;   // FIELD.DAT and the round files
extern int8_t SetupRegionCounter;  // region being typed in by SetUpField, 1..4
extern int8_t SetupTeamCounter;    // team being typed in within that region, 1..16

// True when the first character of the answer, upper-cased, is "Y".
bool IsYes(std::string_view answer);

// Field and results files.
void LoadResults();
void LoadRound(int8_t round);

// Option S: type in the 64 teams and write FIELD.DAT.
void SetUpField();
// Shows one game and returns the chosen team (cut to 19), or kEscString
// when escape is allowed and pressed.
TeamName ChooseWinner(std::string_view playerName, int8_t round, int8_t game,
                      std::string_view firstTeam, std::string_view secondTeam, bool escapeAllowed);
// Option R: the winners of round ResultsThroughRound + 1.
void EnterRoundResults();
