/*
 * Checks that scoring the picks file with detail agrees with the plain standings pass: the same
 * order, scores and names, with the round points and player lines that belong to each entry. Each
 * test sets up results and a picks file, then runs ScorePicksFileInDetail on it. The edges covered
 * are a missing picks file, an entry the file ends inside, and a name cut in the middle of a
 * character.
 */
#include "pool/standings_detail.h"

#include "tests/pools.h"

namespace {

class StandingsDetailTest : public PoolTest {};

// The detail pass gives exactly the standings of ScorePicksFile, and the
// points of each round add up to the score.
TEST_F(StandingsDetailTest, SameStandingsAsThePassWithRoundsAndLines) {
  WriteWeights({1, 2, 3, 4, 5, 6});
  WriteFileBytes("TOURNIX.DAT", GeneratedPool(Results2023(), 500, 7));
  for (int through : {0, 2, 6}) {
    InstallResults(Results2023(), through);
    Bracket results = Results2023();
    // Rounds after `through` are emptied, so the scorer sees them as undecided; at 6 the loop does
    // nothing.
    for (int r = through + 1; r <= kRounds; ++r) results[r] = {};
    const Scorer scorer(results, through, RoundWeights{0, 1, 2, 3, 4, 5, 6});
    const StandingsPass plain = ScorePicksFile("", scorer);
    const StandingsDetail detail = ScorePicksFileInDetail("", scorer, true);
    ASSERT_FALSE(detail.pass.short_entry);
    ASSERT_EQ(detail.pass.standings.size(), plain.standings.size());
    EXPECT_EQ(detail.pass.standings.Order(), plain.standings.Order());
    const std::vector<std::string> lines = SplitLines(ReadFileBytes("TOURNIX.DAT"));
    for (size_t i = 0; i < plain.standings.size(); ++i) {
      const StandingEntry& a = plain.standings[i];
      const StandingEntry& b = detail.pass.standings[i];
      EXPECT_EQ(a.Score, b.Score);
      EXPECT_EQ(a.MaxPossible, b.MaxPossible);
      EXPECT_EQ(a.NameText(), b.NameText());
      int32_t sum = 0;
      for (int r = 0; r < kRounds; ++r) {
        sum += detail.RoundPoints(i)[r];
        // Index r holds round r + 1, so with 2 rounds played the indexes 2 to 5 must be 0.
        if (r >= through) {
          EXPECT_EQ(detail.RoundPoints(i)[r], 0);
        }
      }
      EXPECT_EQ(sum, b.Score);
      EXPECT_EQ(detail.PlayerLine(i), lines[i * kEntryLines].substr(0, 255));
    }
  }
}

TEST_F(StandingsDetailTest, ShortEntryAndMissingFile) {
  InstallResults(Results2023(), 1);
  const Scorer scorer(Results2023(), 1, RoundWeights{0, 1, 1, 1, 1, 1, 1});
  // No picks file has been written yet, so this call has to come before WritePicksFile.
  EXPECT_NE(ScorePicksFileInDetail("", scorer, true).pass.open_code, 0);
  std::vector<std::string> entry = EntryLines("Whole", Results2023());
  std::vector<std::string> cut = EntryLines("Cut \"short\"", Results2023());
  // 40 of the 64 lines remain: the entry counts as a player but gets no standing.
  cut.resize(40);
  WritePicksFile({entry, cut});
  const StandingsDetail detail = ScorePicksFileInDetail("", scorer, true);
  EXPECT_EQ(detail.pass.player_count, 2);
  EXPECT_EQ(detail.pass.short_entry, "Cut \"short");  // as the standings name it
}

}  // namespace

namespace {

// A name whose character the 32-byte cut splits reads as in the standings
// report: the character's first bytes blanked.
TEST_F(StandingsDetailTest, NameCutAsTheStandingsCutIt) {
  InstallResults(Results2023(), 1);
  const Scorer scorer(Results2023(), 1, RoundWeights{0, 1, 1, 1, 1, 1, 1});
  // 31 letters and a two-byte character make 33 bytes, so the cut at 32 keeps only \xC3, which
  // becomes one blank.
  WritePicksFile({EntryLines(std::string(31, 'a') + "\xC3\xA9", Results2023())});
  const StandingsDetail detail = ScorePicksFileInDetail("", scorer, true);
  ASSERT_EQ(detail.pass.standings.size(), 1u);
  EXPECT_EQ(detail.pass.standings[0].NameText(), std::string(31, 'a') + " ");
  EXPECT_EQ(detail.pass.standings[0].NameText(), ScorePicksFile("", scorer).standings[0].NameText());
}

}  // namespace
