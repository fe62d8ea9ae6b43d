/*
 * Checks each filled winner against the two slots feeding its game; a winner above two empty slots
 * is inconsistent.
 */
#include "pool/tournament.h"

bool IsConsistent(const Bracket& bracket) {
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      const TeamName& winner = bracket[r][g];
      if (winner.empty()) continue;
      const GameTeams teams = TeamsOfGame(bracket, r, g);
      if (!(winner == teams.first) && !(winner == teams.second)) return false;
    }
  }
  return true;
}
