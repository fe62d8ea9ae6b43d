// The one scoring, against a model written straight from the rule, and the
// standings pass and report built on it.
#include <random>

#include "pool/game_syntax.h"
#include "pool/picks_file.h"
#include "pool/scoring.h"
#include "pool/standings.h"
#include "tests/pool_test_util.h"
#include "tests/pools.h"

namespace {

// The rule as plainly as it reads: exact compares of the pick (cut to 19,
// quotes stripped) with the winner, and a walk over the slots of the last
// decided round for the picks of undecided rounds.
EntryScore ModelScore(const Bracket& results, int k, const RoundWeights& w,
                      const std::vector<std::string>& lines) {
  EntryScore s;
  size_t line = 1;
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r) && line < lines.size(); ++g, ++line) {
      std::string pick(StripQuotes(std::string_view(lines[line]).substr(0, 19)));
      if (r <= k && pick == results[r][g].str()) s.round_points[r] += w[r];
      if (r > k) {
        for (int i = 1; i <= GamesInRound(k); ++i)
          if (results[k][i].str() == pick) s.still_possible += w[r];
      }
    }
  }
  for (int r = 1; r <= kRounds; ++r) s.score += s.round_points[r];
  s.max_possible = s.score + s.still_possible;
  return s;
}

void ExpectSameScore(const EntryScore& got, const EntryScore& expected, const std::string& what) {
  EXPECT_EQ(got.score, expected.score) << what;
  EXPECT_EQ(got.still_possible, expected.still_possible) << what;
  EXPECT_EQ(got.max_possible, expected.max_possible) << what;
  EXPECT_EQ(got.round_points, expected.round_points) << what;
}

class PoolScoringTest : public PoolTest {};

TEST_F(PoolScoringTest, EveryRoundOfResultsAsTheModel) {
  Bracket full = Results2023();
  const std::vector<std::string> lines = SplitLines(GeneratedPool(full, 400, 7));
  const RoundWeights weight_sets[] = {{0, 1, 2, 3, 4, 5, 6}, {0, 1, 1, 1, 1, 1, 1},
                                      {0, -3, 0, 7, 32767, -32768, 100}};
  for (int k = 0; k <= kRounds; ++k) {
    Bracket results = full;
    for (int r = k + 1; r <= kRounds; ++r) results[r] = {};
    for (const RoundWeights& w : weight_sets) {
      Scorer scorer(results, k, w);
      for (size_t at = 0; at + kEntryLines <= lines.size(); at += kEntryLines) {
        std::vector<std::string> entry(lines.begin() + at, lines.begin() + at + kEntryLines);
        LineBlock block(entry);
        EntryScore fast, traced;
        EXPECT_EQ(scorer.Score(block.Span(), fast), kGames);
        int open_picks = 0;
        scorer.Score(block.Span(), traced, [&](int round, std::string_view) {
          EXPECT_GT(round, k);
          ++open_picks;
        });
        const EntryScore model = ModelScore(results, k, w, entry);
        const std::string what = "round " + IntText(k) + " entry at line " + IntText(at);
        ExpectSameScore(fast, model, what);
        ExpectSameScore(traced, model, what + " traced");
        int expected_open = 0;
        for (int r = k + 1; r <= kRounds; ++r) expected_open += GamesInRound(r);
        EXPECT_EQ(open_picks, expected_open) << what;
      }
    }
  }
}

TEST_F(PoolScoringTest, ShortEntriesAndBlankPicks) {
  Bracket results = Results2023();
  for (int r = 3; r <= kRounds; ++r) results[r] = {};
  Scorer scorer(results, 2, {0, 1, 2, 3, 4, 5, 6});
  // A blank pick of an undecided round must not match an empty result slot.
  std::vector<std::string> entry = EntryLines("Blank", Results2023());
  for (size_t line = 49; line < entry.size(); ++line) entry[line] = "";
  EntryScore score;
  LineBlock blank(entry);
  scorer.Score(blank.Span(), score);
  ExpectSameScore(score, ModelScore(results, 2, scorer.Weights(), entry), "blank");
  EXPECT_EQ(score.still_possible, 0);
  for (size_t found : {0, 1, 30, 62}) {
    std::vector<std::string> cut(entry.begin(), entry.begin() + found + 1);
    LineBlock block(cut);
    EXPECT_EQ(scorer.Score(block.Span(), score), static_cast<int>(found));
  }
}

TEST_F(PoolScoringTest, StandingsPassAndReport) {
  Bracket results = Results2023();
  for (int r = 2; r <= kRounds; ++r) results[r] = {};
  Scorer scorer(results, 1, {0, 1, 1, 1, 1, 1, 1});
  Bracket losers = Results2023();
  PlayOut(losers, [](int, int) { return false; });  // every pick wrong from round 2 on
  const std::vector<std::string> a = EntryLines("\"Ann\"", Results2023());
  const std::vector<std::string> b = EntryLines("Bob", Results2023());
  std::vector<std::string> c = EntryLines("Cy", losers);
  WritePicksFile({a, b, c});
  StandingsPass pass = ScorePicksFile("", scorer);
  ASSERT_EQ(pass.open_code, 0);
  EXPECT_EQ(pass.player_count, 3);
  EXPECT_FALSE(pass.short_entry);
  StringSink sink;
  WriteStandingsReport(pass, 1, sink);
  const EntryScore ann = ModelScore(results, 1, scorer.Weights(), a);
  const EntryScore cy = ModelScore(results, 1, scorer.Weights(), c);
  ASSERT_GT(ann.max_possible, cy.max_possible);
  const std::string top = "After round 1 with " + IntText(ann.max_possible) + " possible points (" +
                          IntText(ann.score) + " so far) ";
  EXPECT_EQ(sink.text, "  There are 3 players.\r\n\r\n\r\n" + top + "Ann\r\n" + top + "Bob\r\n\r\n" +
                           "After round 1 with " + IntText(cy.max_possible) + " possible points (" +
                           IntText(cy.score) + " so far) Cy\r\n");

  // A file that ends inside its last entry: counted, named, no standing.
  std::string bytes = CrLfLines(a) + CrLfLines({b.begin(), b.begin() + 10});
  WriteFileBytes("TOURNIX.DAT", bytes);
  pass = ScorePicksFile("", scorer);
  EXPECT_EQ(pass.player_count, 2);
  ASSERT_TRUE(pass.short_entry);
  EXPECT_EQ(*pass.short_entry, "Bob");
  EXPECT_NE(ScorePicksFile("nowhere", scorer).open_code, 0);
}

}  // namespace

namespace {

// Games decided one by one beyond the decided rounds, against the rule as
// plainly as it reads: a decided game scores as a decided round's, and a
// slot of round k still counts for an open pick while its team has won
// every decided game of its way on.
TEST_F(PoolScoringTest, GamesBeyondTheRoundsAsTheModel) {
  const Bracket full = Results2023();
  const std::vector<std::string> lines = SplitLines(GeneratedPool(full, 200, 11));
  const RoundWeights w = {0, 1, 2, 3, 5, 8, 13};
  std::mt19937 random(5);
  for (int k = 0; k < kRounds; ++k) {
    for (int trial = 0; trial < 4; ++trial) {
      // Some games of round k + 1, and of round k + 2 those whose teams are known.
      std::array<bool, kGames + 1> decided{};
      Bracket results = full;
      for (int r = k + 1; r <= kRounds; ++r) {
        for (int g = 1; g <= GamesInRound(r); ++g) {
          const bool teams_known = r == k + 1 || (r == k + 2 &&
                                                  decided[GameNumber({r - 1, 2 * g - 1})] &&
                                                  decided[GameNumber({r - 1, 2 * g})]);
          decided[GameNumber({r, g})] = teams_known && (trial == 3 || random() % 2 == 0);
          if (!decided[GameNumber({r, g})]) results[r][g] = {};
        }
      }
      auto model = [&](const std::vector<std::string>& entry) {
        EntryScore s;
        int at = 1;
        for (int r = 1; r <= kRounds; ++r) {
          for (int g = 1; g <= GamesInRound(r); ++g, ++at) {
            const std::string pick(StripQuotes(std::string_view(entry[at]).substr(0, 19)));
            if (r <= k || decided[at]) {
              if (pick == results[r][g].str()) s.round_points[r] += w[r];
              continue;
            }
            for (int i = 1; i <= GamesInRound(k); ++i) {
              if (results[k][i].str() != pick) continue;
              bool in = true;  // every decided game on its way won
              for (int r2 = k + 1, g2 = (i + 1) / 2; r2 <= kRounds; ++r2, g2 = (g2 + 1) / 2) {
                const int n = GameNumber({r2, g2});
                if (decided[n] && !(results[r2][g2] == results[k][i])) in = false;
              }
              if (in) s.still_possible += w[r];
            }
          }
        }
        for (int r = 1; r <= kRounds; ++r) s.score += s.round_points[r];
        s.max_possible = s.score + s.still_possible;
        return s;
      };
      const Scorer scorer(results, k, w, decided);
      for (size_t at = 0; at + kEntryLines <= lines.size(); at += kEntryLines) {
        const std::vector<std::string> entry(lines.begin() + at, lines.begin() + at + kEntryLines);
        LineBlock block(entry);
        EntryScore got;
        scorer.Score(block.Span(), got);
        ExpectSameScore(got, model(entry), "k " + IntText(k) + " trial " + IntText(trial));
      }
      // Round k + 1 decided game by game scores as the round file would.
      if (trial == 3) {
        Bracket whole = full;
        for (int r = k + 2; r <= kRounds; ++r) whole[r] = {};
        std::array<bool, kGames + 1> round_only{};
        for (int g = 1; g <= GamesInRound(k + 1); ++g) round_only[GameNumber({k + 1, g})] = true;
        const Scorer by_game(whole, k, w, round_only), by_round(whole, k + 1, w);
        for (size_t at = 0; at + kEntryLines <= lines.size(); at += kEntryLines) {
          LineBlock block({lines.begin() + at, lines.begin() + at + kEntryLines});
          EntryScore a, b;
          by_game.Score(block.Span(), a);
          by_round.Score(block.Span(), b);
          ExpectSameScore(a, b, "round " + IntText(k + 1));
        }
      }
    }
  }
}

}  // namespace
