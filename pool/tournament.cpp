#include "pool/tournament.h"

bool IsConsistent(const Bracket& bracket) {
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      const TeamName& winner = bracket[r][g];
      if (winner.empty()) continue;
      if (!(winner == bracket[r - 1][2 * g - 1]) && !(winner == bracket[r - 1][2 * g])) return false;
    }
  }
  return true;
}
