#include "pool/tournament.h"

#include <gtest/gtest.h>

namespace {

// The file order of a bracket's games, which every pool file, the outlook's
// picks and its shards share.
TEST(TournamentTest, GamesAreNumberedRoundByRoundInFileOrder) {
  const int first_game[] = {0, 32, 48, 56, 60, 62, 63};  // rounds 1..7
  int game = 0;
  for (int round = 1; round <= kRounds + 1; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(FirstGameOfRound(round), first_game[round - 1]);
    EXPECT_EQ(GamesLeftAfterRound(round - 1), kGames - first_game[round - 1]);
    if (round > kRounds) break;
    for (int g = 0; g < GamesInRound(round); ++g, ++game) EXPECT_EQ(RoundOfGame(game), round);
  }
  EXPECT_EQ(game, kGames);
}

}  // namespace
