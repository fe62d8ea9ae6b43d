// tournament.h: the tournament as data: team names, the bracket of a field
// and its winners, and the numbering of rounds and games.
//
// 64 teams in 4 regions of 16 play 6 rounds, 63 games. Round 0 of a bracket
// is the field; slot g of round r >= 1 holds the winner of game g of round r,
// played between slots 2g - 1 and 2g of round r - 1. Everything here is a
// value: no I/O, no state. Cost: constant per call, IsConsistent 63 compares.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/text.h"

// A team name keeps this many characters; longer names are cut.
constexpr size_t kTeamNameLength = 19;
using TeamName = BoundedString<kTeamNameLength>;

constexpr int kRounds = 6;
constexpr int kFieldSize = 64;
constexpr int kGames = kFieldSize - 1;
constexpr int kRegions = 4;
constexpr int kRegionSize = kFieldSize / kRegions;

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
// The games of a bracket in file order, 0-based: round 1's games are 0..31,
// round 2's 32..47, ..., the final 62. The first game of round r (1..6), and
// kGames for round 7.
constexpr int FirstGameOfRound(int round) { return kFieldSize - (kFieldSize >> (round - 1)); }
// The round (1..6) of game g (0..62) in that order.
constexpr int RoundOfGame(int game) {
  int round = 1;
  while (game >= FirstGameOfRound(round + 1)) ++round;
  return round;
}
// The games still to play when rounds 1..k are decided (k = 0..6).
constexpr int GamesLeftAfterRound(int k) { return kGames - FirstGameOfRound(k + 1); }
// Index 0..62 of game g of round r (1..6) in that order: also the place of
// its pick among an entry's 63 picks (its line in the entry minus one).
constexpr int GameIndex(int round, int game) { return FirstGameOfRound(round) + game - 1; }
// Field slot of team t (1..16) of region k (1..4).
inline int FieldSlot(int region, int team) { return (region - 1) * kRegionSize + team; }
// The seed of the team on line `line` (0..15) of its region: a region is
// drawn 1, 16, 8, 9, 5, 12, 4, 13, 6, 11, 3, 14, 7, 10, 2, 15 from the top.
constexpr int SeedOfLine(int line) {
  constexpr int kSeeds[kRegionSize] = {1, 16, 8, 9, 5, 12, 4, 13, 6, 11, 3, 14, 7, 10, 2, 15};
  return kSeeds[line];
}
// `s` without one double quote at the start, then one at the end (a view
// into `s`).
inline std::string_view StripQuotes(std::string_view s) {
  if (!s.empty() && s.front() == '"') s.remove_prefix(1);
  if (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}
// The two teams of game g of round r (1..6): those in slots 2g - 1 and 2g of
// round r - 1, the field for round 1. A game still to be played has its
// teams once round r - 1 is decided; before, they are empty names. Views
// into `bracket`.
struct GameTeams {
  const TeamName& first;
  const TeamName& second;
};
inline GameTeams TeamsOfGame(const Bracket& bracket, int round, int game) {
  return {bracket[round - 1][2 * game - 1], bracket[round - 1][2 * game]};
}
// True when every filled slot of rounds 1..6 equals one of its game's teams.
bool IsConsistent(const Bracket& bracket);
