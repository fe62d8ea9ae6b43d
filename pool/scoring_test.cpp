// The one scoring, against a model written straight from the rule, and the
// standings pass and report built on it.
#include "pool/scoring.h"

#include <algorithm>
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

// A pick's status as plainly as it reads: decided rounds compare with the
// winner; an undecided round's pick is open while its team is in a slot of
// the last decided round, else wrong.
PickStatus ModelStatus(const Bracket& results, int k, int round, int game,
                       const std::string& line) {
  const std::string pick(StripQuotes(std::string_view(line).substr(0, 19)));
  if (round <= k)
    return pick == results[round][game].str() ? PickStatus::kRight : PickStatus::kWrong;
  for (int i = 1; i <= GamesInRound(k); ++i)
    if (results[k][i].str() == pick) return PickStatus::kOpen;
  return PickStatus::kWrong;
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
        for (int r = 1; r <= kRounds; ++r) {
          for (int g = 1; g <= GamesInRound(r); ++g) {
            const int line = GameIndex(r, g) + 1;
            EXPECT_EQ(scorer.Status(line, entry[line]), ModelStatus(results, k, r, g, entry[line]))
                << what << " round " << r << " game " << g << ": " << entry[line];
          }
        }
      }
    }
  }
}

// The edges of a pick's status after round 1 of 2023, whatever the weights.
TEST_F(PoolScoringTest, PickStatusAtItsEdges) {
  Bracket results = Results2023();
  for (int r = 2; r <= kRounds; ++r) results[r] = {};
  struct Case {
    int round, game;
    const char* line;
    PickStatus status;
  } cases[] = {
      {1, 1, "Fairleigh Dickinson", PickStatus::kRight},
      {1, 2, "\"Florida Atlantic\"", PickStatus::kRight},     // quotes stripped
      {1, 1, "\"Fairleigh Dickinson\"", PickStatus::kWrong},  // cut to 19 before they go
      {1, 1, "Fairleigh Dickinson!!", PickStatus::kRight},    // cut to 19
      {1, 1, "fairleigh dickinson", PickStatus::kWrong},      // letter case counts
      {1, 1, "Purdue", PickStatus::kWrong},
      {2, 1, "Fairleigh Dickinson", PickStatus::kOpen},  // won round 1
      {6, 1, "\"Florida Atlantic\"", PickStatus::kOpen},
      {2, 1, "Purdue", PickStatus::kWrong},  // lost round 1: out
      {6, 1, "Purdue", PickStatus::kWrong},
      {3, 1, "Nobody", PickStatus::kWrong},  // never in the field
      {2, 1, "", PickStatus::kWrong},        // an empty slot is no team
  };
  for (const RoundWeights& w : {RoundWeights{}, RoundWeights{0, 1, 2, 3, 4, 5, 6}}) {
    const Scorer scorer(results, 1, w);
    for (const Case& c : cases) {
      EXPECT_EQ(scorer.Status(GameIndex(c.round, c.game) + 1, c.line), c.status)
          << c.round << " " << c.line;
    }
  }
  EXPECT_STREQ(PickStatusWord(PickStatus::kRight), "right");
  EXPECT_STREQ(PickStatusWord(PickStatus::kWrong), "wrong");
  EXPECT_STREQ(PickStatusWord(PickStatus::kOpen), "open");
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

// The report is formatted in parts of 8,192 lines on several threads: a
// group that runs across a part's border gets no second blank line, and one
// that starts at a border keeps its own.
TEST(StandingsReportTest, GroupsAcrossThePartsOfTheReport) {
  StandingsPass pass;
  constexpr int kPlayers = 20100;
  for (int i = 0; i < kPlayers; ++i) {
    // 50 for exactly the first part, 40 across the second border, then 0.
    const int32_t max = i < 8192 ? 50 : i < 20000 ? 40 : 0;
    StandingEntry entry = MakeStanding("P" + IntText(i), EntryScore{});
    entry.Score = i % 7;
    entry.MaxPossible = max;
    pass.standings.Add(entry);
  }
  pass.player_count = kPlayers;
  pass.standings.Sort();
  std::string expected = "  There are " + IntText(kPlayers) + " players.\r\n\r\n";
  int32_t previous = 0;
  for (int i = 0; i < kPlayers; ++i) {
    const StandingEntry& e = pass.standings[i];
    if (e.MaxPossible != previous) expected += "\r\n";
    expected += "After round 2 with " + IntText(e.MaxPossible) + " possible points (" +
                IntText(e.Score) + " so far) P" + IntText(i) + "\r\n";
    previous = e.MaxPossible;
  }
  for (unsigned threads : {1u, 4u}) {
    StringSink sink;
    PassOptions options;
    options.threads = threads;
    WriteStandingsReport(pass, 2, sink, options);
    // 20,000 lines: name the first difference, not the whole report.
    const size_t at = static_cast<size_t>(
        std::mismatch(sink.text.begin(), sink.text.end(), expected.begin(), expected.end()).first -
        sink.text.begin());
    EXPECT_TRUE(sink.text == expected)
        << threads << " threads, first difference at byte " << at << ": \""
        << sink.text.substr(at < 60 ? 0 : at - 60, 120) << "\"";
  }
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
