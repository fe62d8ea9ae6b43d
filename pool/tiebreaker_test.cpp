#include "pool/tiebreaker.h"

#include "pool/standings_detail.h"
#include "tests/pools.h"

namespace {

TEST(TiebreakerTest, TheLastBracketThatEndsTheLine) {
  struct Case {
    const char* line;
    std::optional<int64_t> tiebreaker;
  } cases[] = {
      {"Pat Doe [145]", 145},
      {"Pat Doe [ 145 ]  ", 145},
      {"Pat [2] Doe [0]", 0},
      {"Pat [old] [150]", 150},
      {"Pat Doe [150] x", std::nullopt},    // not at the end
      {"Pat Doe [about 150]", std::nullopt},
      {"Pat Doe [-5]", std::nullopt},
      {"Pat Doe [1.5]", std::nullopt},
      {"Pat Doe []", std::nullopt},
      {"Pat Doe 145]", std::nullopt},
      {"Pat Doe", std::nullopt},
      {"Pat [1234567890123456789]", std::nullopt},  // too long to be a score
      {"[77]", 77},
  };
  for (const Case& c : cases) EXPECT_EQ(TiebreakerOf(c.line), c.tiebreaker) << c.line;
}

class TiebreakOrderTest : public PoolTest {};

// Ties on points go to the closest tiebreaker, either side; without one
// after; still tied in file order. Other points groups keep their order.
// The ranks: without the final's points, 1 + the entries with more points;
// with them, a tie also needs the same distance.
TEST_F(TiebreakOrderTest, ClosestFirstThenWithoutThenFileOrder) {
  const Bracket results = Results2023();
  InstallResults(results, kRounds);
  WriteWeights({1, 2, 3, 4, 5, 6});
  Bracket loser = results;  // a bracket with every game wrong from round 2 on
  for (int r = 2; r <= kRounds; ++r)
    for (int g = 1; g <= GamesInRound(r); ++g) loser[r][g] = "Nobody";
  const char* players[] = {"A [150]", "B", "C [140]", "D [160]", "E [139]", "F", "G [145]"};
  std::vector<std::vector<std::string>> entries;
  for (const char* p : players) entries.push_back(EntryLines(p, results));
  entries.push_back(EntryLines("Low [145]", loser));
  WritePicksFile(entries);
  const Scorer scorer(results, kRounds, RoundWeights{0, 1, 2, 3, 4, 5, 6});
  StandingsDetail detail = ScorePicksFileInDetail("", scorer, true);
  std::vector<std::optional<int64_t>> tiebreakers;
  for (size_t i = 0; i < detail.pass.standings.size(); ++i)
    tiebreakers.push_back(TiebreakerOf(detail.PlayerLine(i)));
  Standings& standings = detail.pass.standings;
  EXPECT_EQ(StandingRanks(standings), (std::vector<int64_t>{1, 1, 1, 1, 1, 1, 1, 8}));
  const std::vector<uint32_t> order = TiebreakOrder(standings, tiebreakers, 145);
  std::vector<std::string> names;
  for (uint32_t i : order) names.emplace_back(standings[i].NameText());
  // |150-145| = |140-145| = 5: A before C (file order); E 6, D 15.
  EXPECT_EQ(names, (std::vector<std::string>{"G [145]", "A [150]", "C [140]", "E [139]", "D [160]",
                                             "B", "F", "Low [145]"}));
  standings.SetOrder(order);
  EXPECT_EQ(TiebreakRanks(standings, tiebreakers, 145),
            (std::vector<int64_t>{1, 2, 2, 4, 5, 6, 6, 8}));
}

}  // namespace
