// tournament.h: the tournament as data: team names, the bracket of a field
// and its winners, and the numbering of rounds and games.
//
// 64 teams in 4 regions of 16 play 6 rounds, 63 games. Round 0 of a bracket
// is the field; slot g of round r >= 1 holds the winner of game g of round r,
// played between slots 2g - 1 and 2g of round r - 1. Everything here is a
// value: no I/O, no state. Cost: constant per call, IsConsistent 63 compares.
#pragma once

#include <array>
#include <string_view>

#include "platform/text.h"

using TeamName = BoundedString<19>;

constexpr int kRounds = 6;
constexpr int kFieldSize = 64;
constexpr int kGames = kFieldSize - 1;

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
// Index 0..62 of game g of round r (1..6), round after round: also the place
// of its pick among an entry's 63 picks (its line in the entry minus one).
constexpr int GameIndex(int round, int game) {
  return kFieldSize - (kFieldSize >> (round - 1)) + game - 1;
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
