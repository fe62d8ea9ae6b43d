#include "pool/what_if.h"

#include <gtest/gtest.h>

namespace {

// Slots 1..64 named S01..S64 (ids = slots); round 1 won by every odd slot
// (S01, S03, ...), and game 2.1 decided too: S01.
OutlookPool SmallPool() {
  OutlookPool pool;
  for (int s = 0; s < kFieldSize; ++s) {
    pool.field[s] = static_cast<int16_t>(s);
    pool.team_names.push_back((s < 9 ? "S0" : "S") + std::to_string(s + 1));
  }
  pool.results_through_round = 1;
  pool.winners.fill(-1);
  for (int j = 0; j < GamesInRound(1); ++j) pool.winners[j] = static_cast<int16_t>(2 * j);
  pool.decided[GameIndex(2, 1)] = true;
  pool.winners[GameIndex(2, 1)] = 0;
  pool.weights = {0, 1, 2, 4, 8, 16, 32};
  OutlookEntry entry;
  entry.name = "Kim";
  entry.picks.fill(0);
  pool.entries.push_back(entry);
  return pool;
}

// The fixes as typed, or the first reason one is not a fix.
std::vector<WhatIfFix> Parse(const OutlookPool& pool, const std::vector<std::string>& texts,
                             std::string* error) {
  std::vector<WhatIfFix> fixes;
  for (const std::string& text : texts) {
    const WhatIfParse parse = ParseWhatIfFix(text, pool);
    if (!parse.fix) {
      if (error->empty()) *error = parse.error;
      continue;
    }
    fixes.push_back(*parse.fix);
  }
  return fixes;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

TEST(WhatIfTest, FixesCascadeDownTheWinnersWayAndConflictsAreNamed) {
  struct Case {
    std::vector<std::string> fixes;
    std::string fixed;     // every game decided by them, "GAME=WINNER, ..."
    std::string problems;  // else the problems, one a line
  } cases[] = {
      {{"2.2=S05"}, "2.2=S05", ""},
      // A later game fixes the team's earlier games; 2.1 is decided already.
      {{"3.1=S05"}, "2.2=S05, 3.1=S05", ""},
      {{"6.1=s09"}, "2.3=S09, 3.2=S09, 4.1=S09, 5.1=S09, 6.1=S09", ""},
      {{"50=S09"}, "2.3=S09, 3.2=S09", ""},
      // Repeating what is decided or fixed already changes nothing.
      {{"2.1=S01"}, "", ""},
      {{"2.2=S05", "3.1=S05", "33=S01"}, "2.2=S05, 3.1=S05", ""},
      {{"3.1=S05", "4.1=S13"}, "2.2=S05, 2.4=S13, 3.1=S05, 3.2=S13, 4.1=S13", ""},
      {{"2.2=S06"}, "", "2.2=S06: S06 is out: it lost game 1.3 to S05"},
      {{"1.1=S02"}, "", "1.1=S02: game 1.1 is decided: S01 won it"},
      {{"2.1=S03"}, "", "2.1=S03: game 2.1 is decided: S01 won it"},
      {{"3.1=S03"}, "", "3.1=S03: S03 is out: it lost game 2.1 to S01"},
      {{"2.2=S05", "3.1=S07"},
       "",
       "3.1=S07 conflicts with 2.2=S05: game 2.2 cannot be won by both S07 and S05"},
      {{"2.2=S05", "2.2=S07"},
       "",
       "2.2=S07 conflicts with 2.2=S05: game 2.2 cannot be won by both S07 and S05"},
      {{"6.1=S09", "5.1=S17"},
       "",
       "5.1=S17 conflicts with 6.1=S09: game 5.1 cannot be won by both S17 and S09"},
      // Every problem is named, not only the first.
      {{"2.2=S06", "2.4=S13", "2.1=S03"},
       "",
       "2.2=S06: S06 is out: it lost game 1.3 to S05\n"
       "2.1=S03: game 2.1 is decided: S01 won it"},
  };
  const OutlookPool pool = SmallPool();
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.fixes));
    std::string error;
    const std::vector<WhatIfFix> fixes = Parse(pool, c.fixes, &error);
    ASSERT_EQ(error, "");
    const WhatIf w = ApplyWhatIf(pool, fixes);
    EXPECT_EQ(Joined(w.problems), c.problems);
    std::string fixed;
    for (const WhatIfFix& f : w.fixed)
      fixed += (fixed.empty() ? "" : ", ") + WhatIfFixText(f, pool);
    EXPECT_EQ(fixed, c.fixed);
    if (!c.problems.empty()) continue;
    // The fixed pool is the pool with those games decided, and the engine
    // takes it: the games left are fewer by the games fixed.
    OutlookPool expected = pool;
    for (const WhatIfFix& f : w.fixed) {
      expected.decided[f.game] = true;
      expected.winners[f.game] = pool.field[f.slot];
    }
    EXPECT_EQ(w.pool.decided, expected.decided);
    EXPECT_EQ(w.pool.winners, expected.winners);
    OutlookOptions options;
    options.simulate = true;
    options.tournaments = 64;
    OutlookResult result;
    ASSERT_TRUE(ComputeOutlook(w.pool, options, &result, &error)) << error;
    EXPECT_EQ(result.games_left, OutlookGamesLeft(pool) - static_cast<int>(w.fixed.size()));
  }
}

TEST(WhatIfTest, WhatIsNoFixSaysWhy) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"2.2", "\"2.2\" is not GAME=WINNER (such as 2.1=Houston)"},
      {"99=S01", "numbered 1 to 63"},
      {"2.17=S01", "round 2 has games 1 to 16"},
      {"2.2=S09", "\"S09\" is not a team of game 2.2: its teams are S05, S06, S07 and S08"},
      {"2.2=", "no winner given"},
      {"3.1=S0", "\"S0\" is ambiguous in game 3.1"},
  };
  const OutlookPool pool = SmallPool();
  for (const auto& c : cases) {
    const WhatIfParse parse = ParseWhatIfFix(c.text, pool);
    EXPECT_FALSE(parse.fix) << c.text;
    EXPECT_NE(parse.error.find(c.error), std::string::npos) << c.text << ": " << parse.error;
  }
}

TEST(WhatIfTest, TheWinnerOfAGameIsTheTeamThatWonItsWayThere) {
  const OutlookPool pool = SmallPool();
  const WhatIf w = ApplyWhatIf(pool, {{GameIndex(4, 1), 8}});  // S09 to the last 8
  const struct {
    int round, game;
    int in_pool, fixed;  // slots; -1: not decided
  } cases[] = {
      {1, 1, 0, 0},  {1, 2, 2, 2},  {2, 1, 0, 0},   {2, 2, -1, -1}, {2, 3, -1, 8},
      {3, 2, -1, 8}, {4, 1, -1, 8}, {3, 1, -1, -1}, {5, 1, -1, -1}, {6, 1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.round) + "." + std::to_string(c.game));
    EXPECT_EQ(WinnerSlotOf(pool, GameIndex(c.round, c.game)), c.in_pool);
    EXPECT_EQ(WinnerSlotOf(w.pool, GameIndex(c.round, c.game)), c.fixed);
  }
}

}  // namespace
