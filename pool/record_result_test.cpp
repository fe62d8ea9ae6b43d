// Results recorded game by game: GAMES.DAT, FINAL.DAT, the round files they
// complete, and what a pool's readers count of them.
#include "pool/record_result.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "pool/pool_check.h"
#include "pool/pool_write.h"
#include "tests/pools.h"

namespace {

class RecordResultTest : public PoolTest {
 protected:
  // Records `winner` for `game` as the command does; "" or the refusal.
  std::string Record(const GameRef& game, std::string_view winner,
                     std::optional<int64_t> points = std::nullopt) {
    const ResultPlan plan = PlanResult("", ReadDecidedResults(""), game, winner, points);
    if (plan.refusal != ResultPlan::Refusal::kNone) return plan.error;
    return CommitResult("", game, winner, points, plan.changes);
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
};

// The whole 2023 season, one game at a time, each round's games in an order
// of their own (the last game first in even rounds), each winner typed as a
// player would: lower case, or only its start.
TEST_F(RecordResultTest, SeasonGameByGameMakesTheRoundFilesOfOptionR) {
  const Bracket real = Results2023();
  InstallResults(real, 0);
  for (int r = 1; r <= kRounds; ++r) {
    const std::string round_file = RoundFileName[r];
    for (int i = 1; i <= GamesInRound(r); ++i) {
      const int g = r % 2 == 0 ? (i == 1 ? GamesInRound(r) : i - 1) : i;
      std::string typed = UpCaseString(real[r][g].str());
      if (i % 3 == 0) typed = typed.substr(0, 4);
      // A prefix the other team shares stays ambiguous; type it whole then.
      const TeamName other =
          real[r][g] == real[r - 1][2 * g - 1] ? real[r - 1][2 * g] : real[r - 1][2 * g - 1];
      if (UpCaseString(other.str()).rfind(typed, 0) == 0) typed = real[r][g].str();
      ASSERT_EQ(Record({r, g}, typed), "") << r << "." << g;
      const DecidedResults now = ReadDecidedResults("");
      EXPECT_TRUE(now.Decided({r, g}));
      EXPECT_EQ(now.decided_count, GameNumber({r, 1}) - 1 + i);
      if (i < GamesInRound(r)) {
        EXPECT_FALSE(Exists(round_file)) << r << "." << g;
        EXPECT_EQ(now.rounds.through_round, r - 1);
        EXPECT_EQ(now.recorded, i);
      }
    }
    // The round's last game made the file, with option R's bytes.
    ASSERT_TRUE(Exists(round_file)) << r;
    EXPECT_EQ(ReadFileBytes(round_file),
              ReadFileBytes(SourcePath("tests/data/2023/" + round_file)));
    EXPECT_FALSE(Exists("GAMES.DAT")) << r;
  }
  EXPECT_EQ(ReadPoolResults("").through_round, kRounds);
}

TEST_F(RecordResultTest, Refusals) {
  const Bracket real = Results2023();
  InstallResults(real, 1);
  ASSERT_EQ(Record({2, 1}, "florida a"), "");
  using Refusal = ResultPlan::Refusal;
  struct Case {
    GameRef game;
    const char* winner;
    std::optional<int64_t> points;
    Refusal refusal;
    const char* error;
  } cases[] = {
      {{1, 3},
       "duke",
       {},
       Refusal::kUsage,
       "game 1.3 is not under way: it is decided, Duke won (ROUND1.DAT)"},
      {{2, 1},
       "fair",
       {},
       Refusal::kUsage,
       "game 2.1 is not under way: it is decided, Florida Atlantic won (GAMES.DAT)"},
      {{3, 1},
       "florida",
       {},
       Refusal::kUsage,
       "game 3.1 is not under way: its teams are not known until game 2.2 is decided"},
      {{4, 1},
       "florida",
       {},
       Refusal::kUsage,
       "game 4.1 is not under way: its teams are not known until games 3.1 and 3.2 are "
       "decided"},
      {{2, 3},
       "duke",
       {},
       Refusal::kUsage,
       "\"duke\" is not a team of game 2.3: its teams are Kentucky and Kansas State"},
      {{2, 3},
       "k",
       {},
       Refusal::kUsage,
       "\"k\" is ambiguous in game 2.3: it fits Kentucky and Kansas State"},
      {{2, 3},
       "kentucky",
       130,
       Refusal::kUsage,
       "--points is the final's total points: it goes with game 6.1"},
  };
  for (const Case& c : cases) {
    const ResultPlan plan = PlanResult("", ReadDecidedResults(""), c.game, c.winner, c.points);
    EXPECT_EQ(plan.refusal, c.refusal) << c.error;
    EXPECT_EQ(plan.error, c.error);
    EXPECT_TRUE(plan.changes.empty()) << c.error;
  }
  // A pool with errors: the round files as the console reads them, then GAMES.DAT.
  WriteFileBytes("GAMES.DAT", "2.1 Florida Atlantic\r\n2.2 Tennessee\r\nsomething\r\n");
  ResultPlan plan = PlanResult("", ReadDecidedResults(""), {2, 3}, "mich", std::nullopt);
  EXPECT_EQ(plan.refusal, Refusal::kPool);
  EXPECT_EQ(plan.error, "GAMES.DAT:3: \"something\" is not ROUND.GAME, such as 2.3");
  std::filesystem::remove("GAMES.DAT");
  WriteFileBytes("ROUND2.DAT", "Nobody\r\n");
  plan = PlanResult("", ReadDecidedResults(""), {2, 3}, "mich", std::nullopt);
  EXPECT_EQ(plan.refusal, Refusal::kPool);
}

TEST_F(RecordResultTest, GamesFileLines) {
  struct Case {
    const char* what;
    std::string bytes;
    GamesFileRead::Status status;
    std::vector<std::string> games;  // "r.g=winner"
    int64_t line;
    const char* problem;
  } cases[] = {
      {"plain",
       "2.1 Florida Atlantic\r\n2.10 Texas\r\n",
       GamesFileRead::Status::kComplete,
       {"2.1=Florida Atlantic", "2.10=Texas"},
       0,
       ""},
      {"blank lines and blanks",
       "\r\n  3.2   Houston\r\n\t\r\n4.1 \"A Team \"\n",
       GamesFileRead::Status::kComplete,
       {"3.2=Houston", "4.1=A Team "},
       0,
       ""},
      {"cut to 19",
       "1.1 Twenty characters here\r\n",
       GamesFileRead::Status::kComplete,
       {"1.1=Twenty characters h"},
       0,
       ""},
      {"no winner",
       "2.1 Alabama\r\n2.2\r\n",
       GamesFileRead::Status::kBadLine,
       {"2.1=Alabama"},
       2,
       "game 2.2 has no winner"},
      {"a number",
       "33 Alabama\r\n",
       GamesFileRead::Status::kBadLine,
       {},
       1,
       "\"33\" is not ROUND.GAME, such as 2.3"},
      {"no game",
       "1.33 Alabama\r\n",
       GamesFileRead::Status::kBadLine,
       {},
       1,
       "\"1.33\" is not a game: round 1 has games 1 to 32"},
      {"twice",
       "2.1 A\r\n2.2 B\r\n2.1 A\r\n",
       GamesFileRead::Status::kBadLine,
       {"2.1=A", "2.2=B"},
       3,
       "game 2.1 is recorded twice, also on line 1"},
  };
  for (const Case& c : cases) {
    WriteFileBytes("GAMES.DAT", c.bytes);
    const GamesFileRead read = ReadGamesFile("");
    EXPECT_EQ(read.status, c.status) << c.what;
    std::vector<std::string> games;
    for (const RecordedGame& g : read.games)
      games.push_back(GameText(g.game) + "=" + g.winner.str());
    EXPECT_EQ(games, c.games) << c.what;
    EXPECT_EQ(read.line, c.line) << c.what;
    EXPECT_EQ(read.problem, c.problem) << c.what;
  }
  // Written names read back as they were, blanks and quotes at their ends too.
  const std::vector<RecordedGame> written = {
      {{1, 1}, "Plain", 0}, {{1, 2}, " Lead", 0}, {{1, 3}, "Trail ", 0}, {{1, 4}, "\"Q", 0}};
  WriteFileBytes("GAMES.DAT", GamesFileBytes(written));
  EXPECT_EQ(ReadFileBytes("GAMES.DAT"),
            "1.1 Plain\r\n1.2 \" Lead\"\r\n1.3 \"Trail \"\r\n1.4 \"\"Q\"\r\n");
  const GamesFileRead read = ReadGamesFile("");
  ASSERT_EQ(read.games.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i)
    EXPECT_EQ(read.games[i].winner, written[i].winner) << i;
}

// Option R at the console wrote round 2 while GAMES.DAT held some of its
// games: those it agrees with are settled and the next result drops them;
// one it disagrees with is a conflict that stays for check to list, and no
// reader counts it.
TEST_F(RecordResultTest, RoundFileWrittenAtTheConsoleFirst) {
  const Bracket real = Results2023();
  InstallResults(real, 2);
  WriteFileBytes("GAMES.DAT", "2.1 Florida Atlantic\r\n2.2 Duke\r\n3.1 Florida Atlantic\r\n");
  DecidedResults pool = ReadDecidedResults("");
  ASSERT_EQ(pool.settled.size(), 1u);
  EXPECT_EQ(pool.settled[0].game, (GameRef{2, 1}));
  ASSERT_EQ(pool.conflicts.size(), 1u);
  EXPECT_EQ(pool.conflicts[0].recorded.line, 2);
  EXPECT_EQ(pool.recorded, 1);  // 3.1, whose teams ROUND2.DAT gives
  EXPECT_EQ(pool.results[2][2].str(), "Tennessee");
  const std::vector<DecidedFinding> findings = DecidedFindings("", pool);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_TRUE(findings[0].error);
  EXPECT_EQ(findings[0].line, 2);
  EXPECT_EQ(findings[0].what,
            "game 2.2: Duke recorded, but ROUND2.DAT has Tennessee as its winner");
  ASSERT_EQ(Record({3, 2}, "kansas"), "");
  EXPECT_EQ(ReadFileBytes("GAMES.DAT"), "2.2 Duke\r\n3.1 Florida Atlantic\r\n3.2 Kansas State\r\n");
  // A line that fits no game is replaced when its game is recorded.
  WriteFileBytes("GAMES.DAT", "3.2 Duke\r\n");
  const ResultPlan plan = PlanResult("", ReadDecidedResults(""), {3, 2}, "mich", std::nullopt);
  EXPECT_EQ(plan.review, (std::vector<std::string>{
                             "game 3.2: Michigan State won against Kansas State",
                             "GAMES.DAT: line 1 (game 3.2, Duke) replaced",
                             "GAMES.DAT: game 3.2 added (round 3: 1 of 8 games decided)"}));
  ASSERT_EQ(CommitResult("", {3, 2}, "mich", std::nullopt, plan.changes), "");
  EXPECT_EQ(ReadFileBytes("GAMES.DAT"), "3.2 Michigan State\r\n");
}

TEST_F(RecordResultTest, FinalPoints) {
  const Bracket real = Results2023();
  InstallResults(real, 5);
  EXPECT_EQ(ReadDecidedResults("").final_points, std::nullopt);
  ASSERT_EQ(Record({6, 1}, "uconn", 135), "");
  EXPECT_EQ(ReadFileBytes("ROUND6.DAT"), "UConn\r\n");
  EXPECT_EQ(ReadFileBytes("FINAL.DAT"), "135\r\n");
  EXPECT_EQ(ReadDecidedResults("").final_points, 135);
  // The same points again change nothing; other points are refused.
  EXPECT_TRUE(PlanResult("", ReadDecidedResults(""), {6, 1}, "UConn", 135).changes.empty());
  EXPECT_EQ(Record({6, 1}, "UConn", 140),
            "the final's total points are recorded already: 135 in FINAL.DAT");
  // The final entered at the console: the points alone, with its winner.
  std::filesystem::remove("FINAL.DAT");
  EXPECT_EQ(Record({6, 1}, "san", 135),
            "game 6.1 is not under way: it is decided, UConn won (ROUND6.DAT)");
  ASSERT_EQ(Record({6, 1}, "uc", 131), "");
  EXPECT_EQ(ReadDecidedResults("").final_points, 131);
  // FINAL.DAT counts only with the final.
  std::filesystem::remove("ROUND6.DAT");
  const DecidedResults pool = ReadDecidedResults("");
  EXPECT_EQ(pool.final_points, std::nullopt);
  const std::vector<DecidedFinding> findings = DecidedFindings("", pool);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_FALSE(findings[0].error);
  WriteFileBytes("FINAL.DAT", "about 130\r\n");
  EXPECT_EQ(ReadFinalPoints("").status, FinalPointsRead::Status::kBad);
}

// The last game of round 2 (GAMES.DAT goes, ROUND2.DAT comes) and the final
// with its points (ROUND6.DAT and FINAL.DAT come): `result` killed at every
// step of its write, then the next writer: the pool is the one before or
// the one after, byte for byte, and check finds nothing.
TEST_F(RecordResultTest, AKillAtAnyStepLeavesTheResultWholeOrUndone) {
  const Bracket real = Results2023();
  struct Case {
    int through;
    GameRef last;
    std::optional<int64_t> points;
  } cases[] = {{1, {2, 16}, std::nullopt}, {5, {6, 1}, 131}};
  for (const Case& c : cases) {
    Restore({});
    InstallResults(real, c.through);
    WriteWeights({1, 2, 3, 4, 5, 6});
    WritePicksFile({EntryLines("Kim Lee [140]", real)});
    for (int g = 1; g < GamesInRound(c.last.round); ++g)
      ASSERT_EQ(Record({c.last.round, g}, real[c.last.round][g].str()), "");
    const Snapshot before = TakeSnapshot();
    const std::string winner = real[c.last.round][c.last.game].str();
    const std::vector<PoolFileChange> shown =
        PlanResult("", ReadDecidedResults(""), c.last, winner, c.points).changes;
    ASSERT_EQ(CommitResult("", c.last, winner, c.points, shown), "");
    const Snapshot after = TakeSnapshot();
    ASSERT_TRUE(CheckPool("").findings.empty());
    int k = 0;
    for (bool killed = true; killed; ++k) {
      Restore(before);
      const pid_t pid = fork();
      if (pid == 0) {
        int step = 0;
        SetWriteStepHookForTesting([&](WriteStep, const std::string&) {
          if (step++ == k) _exit(9);
        });
        CommitResult("", c.last, winner, c.points, shown);
        _exit(0);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      killed = WIFEXITED(status) && WEXITSTATUS(status) == 9;
      { PoolWrite next(""); }
      const Snapshot now = TakeSnapshot();
      EXPECT_TRUE(now == before || now == after) << c.last.round << ": killed at step " << k;
      EXPECT_TRUE(CheckPool("").findings.empty()) << c.last.round << ": " << k;
    }
    EXPECT_GE(k, 10) << c.last.round;
  }
}

}  // namespace
