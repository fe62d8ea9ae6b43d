#include "pool/endings.h"

#include <filesystem>
#include <numeric>

#include "pool/decided_games.h"
#include "pool/outlook.h"
#include "pool/outlook_input.h"
#include "pool/pool_problems.h"
#include "tests/pools.h"

namespace {

class EndingsTest : public PoolTest {
 protected:
  // The pool in the current directory, read as tournix-pool reads it.
  EndingsPool ReadPool() {
    const DecidedResults decided = ReadDecidedResults("");
    EXPECT_FALSE(decided.RoundsFailed() || decided.FilesFailed());
    const WeightsRead weights = ReadWeights("");
    EXPECT_EQ(weights.status, WeightsRead::Status::kComplete);
    EndingsPool pool;
    pool.results = decided.results;
    pool.through_round = decided.rounds.through_round;
    pool.decided = decided.decided;
    pool.weights = weights.weights;
    pool.final_points = decided.final_points;
    StandingsPass pass;
    pool.entries = ReadKeptEntries("", pass);
    EXPECT_FALSE(pass.short_entry || pass.io || pass.open_code != 0);
    return pool;
  }
  static EndingsResult Compute(const EndingsPool& pool, const PrizePlan* plan,
                               unsigned threads = 0) {
    EndingsResult result;
    EXPECT_EQ(ComputeEndings(pool, plan, threads, &result), "");
    return result;
  }
};

// The final alone is left between T1 and T33 (every first team won so
// far; weights 1 2 4 8 16 32, so a perfect bracket has 160 before it). Five
// entries: A and C pick T1, B, D and E T33; C and D missed one game of
// round 1 (159); B and E are twins, tied whoever wins, and their tiebreakers
// are not looked at while the final's points are not recorded.
void WriteFinalOnlyPool() {
  Bracket results = NumberedField();
  PlayOut(results, [](int, int) { return true; });
  InstallResults(results, kRounds - 1);
  WriteWeights({1, 2, 4, 8, 16, 32});
  auto entry = [&results](const std::string& player, bool missed, const char* champion) {
    Bracket picks = results;
    if (missed) picks[1][2] = picks[0][4];
    picks[kRounds][1] = champion;
    return EntryLines(player, picks);
  };
  WritePicksFile({entry("A", false, "T1"), entry("B [100]", false, "T33"), entry("C", true, "T1"),
                  entry("D", true, "T33"), entry("E [150]", false, "T33")});
}

struct Row {
  const char* name;
  int64_t rank;
  bool tied;
  int32_t points;
  Cents wins;
};

void ExpectPlaces(const EndingsPool& pool, const Ending& ending, const std::vector<Row>& rows) {
  ASSERT_EQ(ending.places.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const EndingPlace& p = ending.places[i];
    EXPECT_EQ(pool.entries[p.entry][0], rows[i].name);
    EXPECT_EQ(p.rank, rows[i].rank);
    EXPECT_EQ(p.tied, rows[i].tied);
    EXPECT_EQ(p.points, rows[i].points);
    EXPECT_EQ(p.wins, rows[i].wins);
  }
}

TEST_F(EndingsTest, TheFinalLeftByHandWithTiesAcrossPaidPlaces) {
  WriteFinalOnlyPool();
  const EndingsPool pool = ReadPool();
  struct Case {
    const char* what;
    Cents fee;
    std::vector<Row> if_t1, if_t33;
  } cases[] = {
      // Pot 50.00: 25.00, 15.00, 10.00. With T1, B and E tie for 3rd and
      // share 3rd and 4th; with T33 they tie for 1st and share 1st and 2nd.
      {"fee 10.00",
       1000,
       {{"A", 1, false, 192, 2500},
        {"C", 2, false, 191, 1500},
        {"B [100]", 3, true, 160, 500},
        {"E [150]", 3, true, 160, 500}},
       {{"B [100]", 1, true, 192, 2000},
        {"E [150]", 1, true, 192, 2000},
        {"D", 3, false, 191, 1000}}},
      // Pot 16.65: 8.32 + the cent left over, 4.99, 3.33; a cent that does
      // not divide between twins goes to the first in the standings' order.
      {"fee 3.33",
       333,
       {{"A", 1, false, 192, 833},
        {"C", 2, false, 191, 499},
        {"B [100]", 3, true, 160, 167},
        {"E [150]", 3, true, 160, 166}},
       {{"B [100]", 1, true, 192, 666}, {"E [150]", 1, true, 192, 666}, {"D", 3, false, 191, 333}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrizePlan plan;
    plan.fee = c.fee;
    plan.shares = {5000, 3000, 2000};
    const EndingsResult r = Compute(pool, &plan);
    ASSERT_EQ(r.games, (std::vector<GameRef>{{6, 1}}));
    ASSERT_EQ(r.endings.size(), 2u);
    EXPECT_EQ(r.top_places, 3);
    EXPECT_EQ(r.endings[0].champion.str(), "T1");
    EXPECT_EQ(r.endings[1].champion.str(), "T33");
    ExpectPlaces(pool, r.endings[0], c.if_t1);
    ExpectPlaces(pool, r.endings[1], c.if_t33);
    // A wins in the first outcome only, D in the second only.
    ASSERT_EQ(r.wins[0].size(), 1u);
    EXPECT_EQ(r.wins[0][0].ending, 0u);
    ASSERT_EQ(r.wins[3].size(), 1u);
    EXPECT_EQ(r.wins[3][0].ending, 1u);
    EXPECT_EQ(r.wins[1].size(), 2u);
  }
}

TEST_F(EndingsTest, TheTiebreakerOrdersTiesOnceTheFinalsPointsAreRecorded) {
  WriteFinalOnlyPool();
  Bracket results = NumberedField();
  PlayOut(results, [](int r, int) { return r < kRounds; });  // T33 wins the final
  InstallResults(results, kRounds);
  WriteFileBytes("FINAL.DAT", "140\r\n");  // E [150] is 10 away, B [100] 40
  const EndingsPool pool = ReadPool();
  PrizePlan plan;
  plan.fee = 1000;
  plan.shares = {5000, 3000, 2000};
  const EndingsResult with_points = Compute(pool, &plan);
  ASSERT_EQ(with_points.endings.size(), 1u);
  EXPECT_TRUE(with_points.games.empty());
  ExpectPlaces(pool, with_points.endings[0],
               {{"E [150]", 1, false, 192, 2500},
                {"B [100]", 2, false, 192, 1500},
                {"D", 3, false, 191, 1000}});
  std::filesystem::remove("FINAL.DAT");
  const EndingsResult without = Compute(ReadPool(), &plan);
  ExpectPlaces(pool, without.endings[0],
               {{"B [100]", 1, true, 192, 2000},
                {"E [150]", 1, true, 192, 2000},
                {"D", 3, false, 191, 1000}});
}

TEST_F(EndingsTest, WithoutPrizesTheTopPlacesAndTheirTiesAreListed) {
  WriteFinalOnlyPool();
  const EndingsPool pool = ReadPool();
  const EndingsResult r = Compute(pool, nullptr);
  EXPECT_FALSE(r.prizes);
  EXPECT_TRUE(r.place_amounts.empty());
  ExpectPlaces(pool, r.endings[0],
               {{"A", 1, false, 192, 0},
                {"C", 2, false, 191, 0},
                {"B [100]", 3, true, 160, 0},
                {"E [150]", 3, true, 160, 0}});
  // The summary per entry counts first places: B and E share it with T33.
  EXPECT_EQ(r.wins[0].size(), 1u);
  EXPECT_EQ(r.wins[1].size(), 1u);
  EXPECT_EQ(r.wins[2].size(), 0u);
  EXPECT_EQ(r.wins[4].size(), 1u);
}

// The demo pool with rounds 3 and 4 entered: three games left. In every
// outcome the payouts add up to the prizes, whatever the plan; the outcomes
// in which each entry comes first, or is paid, and what it wins on average
// are those the outlook counts.
TEST_F(EndingsTest, DemoPayoutsAddUpToThePrizesInEveryOutcome) {
  struct Winners {
    const char* what;
    bool real;  // the 2023 rounds; else the second team wins every game
  } winners[] = {{"2023's rounds 3 and 4", true}, {"the second team of every game", false}};
  PrizePlan percent;
  percent.fee = 500;
  percent.shares = {5000, 3000, 2000};
  PrizePlan amounts;
  amounts.fee = 1000;
  amounts.percent = false;
  amounts.shares = {7000, 2500, 1499, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // more places than entries
  amounts.fee_back_last = true;
  PrizePlan fee_back = percent;
  fee_back.fee_back_last = true;
  for (const Winners& w : winners) {
    SCOPED_TRACE(w.what);
    for (const auto& file : std::filesystem::directory_iterator(SourcePath("demo")))
      std::filesystem::copy(file.path(), file.path().filename(),
                            std::filesystem::copy_options::overwrite_existing);
    Bracket results = ReadPoolResults("").results;
    if (w.real) {
      const Bracket real = Results2023();
      for (int r = 3; r <= 4; ++r) results[r] = real[r];
    } else {
      for (int r = 3; r <= 4; ++r)
        for (int g = 1; g <= GamesInRound(r); ++g) results[r][g] = results[r - 1][2 * g];
    }
    InstallResults(results, 4);
    const EndingsPool pool = ReadPool();
    ASSERT_EQ(pool.entries.size(), 12u);

    OutlookInput input = ReadOutlookInput("", ReadPoolBasics(""));
    ASSERT_EQ(input.problem, "");
    OutlookOptions options;
    OutlookResult outlook;
    std::string error;
    ASSERT_TRUE(ComputeOutlook(input.pool, options, &outlook, &error)) << error;

    for (const PrizePlan* plan : {&percent, &amounts, &fee_back}) {
      const EndingsResult r = Compute(pool, plan, 3);
      ASSERT_EQ(r.endings.size(), 8u);
      // The outlook in money over the same 8 outcomes (each 1/8 on a coin):
      // the outcomes that pay each entry, and its winnings on average, which
      // the outlook keeps exact where the payouts round shares to the cent.
      OutlookOptions money;
      money.place_amounts = r.place_amounts;
      OutlookResult paid;
      ASSERT_TRUE(ComputeOutlook(input.pool, money, &paid, &error)) << error;
      for (size_t i = 0; i < pool.entries.size(); ++i) {
        SCOPED_TRACE(pool.entries[i][0]);
        Cents won = 0;
        for (const EndingWin& w : r.wins[i]) won += w.amount;
        EXPECT_EQ(r.wins[i].size(), paid.entries[i].in_money);
        EXPECT_NEAR(static_cast<double>(won) / 8 / 100, paid.entries[i].expected_winnings, 0.01);
      }
      const Cents prizes =
          std::accumulate(r.place_amounts.begin(), r.place_amounts.end(), Cents{0});
      EXPECT_GT(prizes, 0);
      for (size_t e = 0; e < r.endings.size(); ++e) {
        SCOPED_TRACE("outcome " + std::to_string(e + 1));
        Cents paid = 0;
        for (const EndingPlace& p : r.endings[e].places) paid += p.wins;
        EXPECT_EQ(paid, prizes);
        if (e > 0) {
          EXPECT_LE(
              std::find(pool.results[0].begin() + 1, pool.results[0].end(),
                        r.endings[e - 1].champion),
              std::find(pool.results[0].begin() + 1, pool.results[0].end(), r.endings[e].champion));
        }
      }
    }
    const EndingsResult first = Compute(pool, nullptr, 1);
    for (size_t i = 0; i < pool.entries.size(); ++i) {
      SCOPED_TRACE(pool.entries[i][0]);
      EXPECT_EQ(first.wins[i].size(),
                outlook.entries[i].first_alone + outlook.entries[i].first_shared);
    }
  }
}

TEST_F(EndingsTest, MoreThanSevenGamesLeftAreRefused) {
  Bracket results = NumberedField();
  PlayOut(results, [](int, int) { return true; });
  InstallResults(results, 3);  // 7 left: 128 outcomes
  WriteWeights({1, 2, 4, 8, 16, 32});
  WritePicksFile({EntryLines("A", results)});
  EndingsResult r;
  EXPECT_EQ(ComputeEndings(ReadPool(), nullptr, 0, &r), "");
  EXPECT_EQ(r.endings.size(), 128u);
  InstallResults(results, 2);
  EXPECT_EQ(ComputeEndings(ReadPool(), nullptr, 0, &r),
            "15 games are left; every way the games can go is listed when at most 7 are left");
  EXPECT_TRUE(r.endings.empty());
}

}  // namespace
