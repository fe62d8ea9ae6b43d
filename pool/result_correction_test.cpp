// Corrections of decided games and the undo of recorded results: what they
// change in the pool's files, byte for byte, and that a kill at any step of
// their write leaves the pool as it was or as it is after.
#include "pool/result_correction.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "pool/pool_write.h"
#include "pool/result_history.h"
#include "tests/pools.h"

namespace {

class ResultCorrectionTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    WriteWeights({1, 2, 3, 4, 5, 6});
    right_ = Results2023();
    // Kentucky typed for Kansas State in game 2.3, and as the winner of the
    // two games after it that the real Kansas State and Florida Atlantic won.
    wrong_ = right_;
    wrong_[2][3] = TeamName("Kentucky");
    wrong_[3][2] = TeamName("Kentucky");
    wrong_[4][1] = TeamName("Kentucky");
    WritePicksFile({EntryLines("Kim Lee [140]", right_), EntryLines("Pat Roe", wrong_)});
  }
  void TearDown() override {
    SetWriteStepHookForTesting(nullptr);
    PoolTest::TearDown();
  }
  static ResultsEdit Correct(std::vector<GameChoice> choices, bool clear_later) {
    return PlanCorrection("", ReadDecidedResults(""), std::move(choices), clear_later);
  }
  static std::string Commit(const ResultsEdit& shown,
                            const std::function<ResultsEdit(const DecidedResults&)>& plan) {
    return CommitResultsEdit("", plan, shown.changes);
  }
  static std::string CorrectNow(const std::vector<GameChoice>& choices, bool clear_later) {
    auto plan = [&](const DecidedResults& pool) {
      return PlanCorrection("", pool, choices, clear_later);
    };
    const ResultsEdit edit = plan(ReadDecidedResults(""));
    if (edit.refusal != ResultsEdit::Refusal::kNone) return edit.error;
    return Commit(edit, plan);
  }
  static std::string UndoNow() {
    const ResultsEdit edit = PlanUndo("", ReadDecidedResults(""));
    if (edit.refusal != ResultsEdit::Refusal::kNone) return edit.error;
    return Commit(edit, [](const DecidedResults& pool) { return PlanUndo("", pool); });
  }
  // Records a result as `tournix-pool result` does; "" or the refusal.
  static std::string Record(const GameRef& game, std::string_view winner) {
    const ResultPlan plan = PlanResult("", ReadDecidedResults(""), game, winner, std::nullopt);
    if (plan.refusal != ResultPlan::Refusal::kNone) return plan.error;
    return CommitResult("", game, winner, std::nullopt, plan.changes);
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  Bracket right_, wrong_;
};

// The correction of game 2.3 with the two later results its loser had won:
// refused while they are neither corrected nor cleared, each named; cleared,
// their round files go and their other games wait in GAMES.DAT; entered
// again, the pool is the one entered right the first time.
TEST_F(ResultCorrectionTest, ClearedLaterResultsEnteredAgainGiveThePoolEnteredRight) {
  InstallResults(right_, 4);
  const Snapshot right = TakeSnapshot();
  InstallResults(wrong_, 4);
  const Snapshot wrong = TakeSnapshot();

  ResultsEdit edit = Correct({{{2, 3}, "kansas"}}, false);
  EXPECT_EQ(edit.refusal, ResultsEdit::Refusal::kLater);
  EXPECT_EQ(edit.error,
            "later results depend on the correction: game 3.2 (Kentucky won, ROUND3.DAT) and game "
            "4.1 (Kentucky won, ROUND4.DAT); correct them with it (--and GAME WINNER) or clear "
            "them (--clear-later)");
  // Corrected with it, but the last one left: only that one is named.
  edit = Correct({{{2, 3}, "kansas"}, {{3, 2}, "kansas"}}, false);
  EXPECT_EQ(edit.refusal, ResultsEdit::Refusal::kLater);
  EXPECT_NE(edit.error.find(": game 4.1 (Kentucky won, ROUND4.DAT);"), std::string::npos)
      << edit.error;

  edit = Correct({{{2, 3}, "kansas"}}, true);
  ASSERT_EQ(edit.refusal, ResultsEdit::Refusal::kNone) << edit.error;
  EXPECT_EQ(edit.review, (std::vector<std::string>{
                             "game 2.3: Kansas State won, not Kentucky (ROUND2.DAT)",
                             "game 3.2: cleared, Kentucky's win can no longer stand (ROUND3.DAT)",
                             "game 4.1: cleared, Kentucky's win can no longer stand (ROUND4.DAT)",
                             "ROUND2.DAT: rewritten, game 2.3 changed",
                             "ROUND3.DAT: removed, round 3 is no longer complete",
                             "ROUND4.DAT: removed, round 4 is no longer complete",
                             "GAMES.DAT: created, 10 games (7 from ROUND3.DAT and 3 from "
                             "ROUND4.DAT)",
                         }));
  EXPECT_EQ(TakeSnapshot(), wrong);  // planning writes nothing
  ASSERT_EQ(CorrectNow({{{2, 3}, "kansas"}}, true), "");
  Snapshot now = TakeSnapshot();
  EXPECT_EQ(now.count("ROUND3.DAT") + now.count("ROUND4.DAT"), 0u);
  EXPECT_EQ(now["ROUND2.DAT"], right.at("ROUND2.DAT"));
  EXPECT_EQ(now["GAMES.DAT"],
            "3.1 Florida Atlantic\r\n3.3 San Diego State\r\n3.4 Creighton\r\n3.5 Miami (FL)\r\n"
            "3.6 Texas\r\n3.7 UConn\r\n3.8 Gonzaga\r\n4.2 San Diego State\r\n4.3 Miami (FL)\r\n"
            "4.4 UConn\r\n");

  ASSERT_EQ(Record({3, 2}, "kansas"), "");
  ASSERT_EQ(Record({4, 1}, "florida"), "");
  now = TakeSnapshot();
  // HISTORY.DAT holds what result recorded, for --undo; the rest is the
  // pool entered right.
  EXPECT_EQ(now[kHistoryFileName], "*3.2 Kansas State\r\n*4.1 Florida Atlantic\r\n");
  now.erase(kHistoryFileName);
  EXPECT_EQ(now, right);
}

// Corrected together, the later results stay in their round files, which
// are rewritten with option R's bytes; a correction to the winner recorded
// changes nothing; a game not decided, a team not in the game, a game named
// twice are refused.
TEST_F(ResultCorrectionTest, CorrectedWithItTheRoundFilesAreRewritten) {
  InstallResults(right_, 4);
  const Snapshot right = TakeSnapshot();
  InstallResults(wrong_, 4);
  ASSERT_EQ(CorrectNow({{{4, 1}, "flor"}, {{2, 3}, "kansas"}, {{3, 2}, "Kansas State"}}, false),
            "");
  EXPECT_EQ(TakeSnapshot(), right);

  EXPECT_TRUE(Correct({{{2, 3}, "kansas"}}, false).changes.empty());
  struct Case {
    std::vector<GameChoice> choices;
    ResultsEdit::Refusal refusal;
    const char* error;
  } cases[] = {
      {{{{5, 1}, "x"}},
       ResultsEdit::Refusal::kUsage,
       "game 5.1 is not decided: record its winner with result 5.1 WINNER, without --correct"},
      {{{{2, 3}, "duke"}},
       ResultsEdit::Refusal::kUsage,
       "\"duke\" is not a team of game 2.3: its teams are Kentucky and Kansas State"},
      {{{{2, 3}, "kentucky"}, {{2, 3}, "kansas"}},
       ResultsEdit::Refusal::kUsage,
       "game 2.3 is named twice"},
  };
  for (const Case& c : cases) {
    const ResultsEdit edit = Correct(c.choices, false);
    EXPECT_EQ(edit.refusal, c.refusal) << c.error;
    EXPECT_EQ(edit.error, c.error);
  }
  EXPECT_EQ(TakeSnapshot(), right);
}

// --undo takes back the newest result recorded first: after each undo the
// pool is, byte for byte, what it was before that result, the round file
// the last game of a round made included; then there is nothing to undo.
TEST_F(ResultCorrectionTest, UndoTakesBackTheNewestResultFirst) {
  InstallResults(right_, 1);
  std::vector<Snapshot> before;
  // Round 2 in an order of its own, game 3.1 recorded once its teams are
  // known, before the round is complete.
  std::vector<GameRef> order = {{2, 1}, {2, 2}, {3, 1}};
  for (int g = 16; g >= 3; --g) order.push_back({2, g});
  order.push_back({3, 2});
  for (const GameRef& game : order) {
    before.push_back(TakeSnapshot());
    ASSERT_EQ(Record(game, right_[game.round][game.game].str()), "") << GameText(game);
  }
  ASSERT_TRUE(std::filesystem::exists("ROUND2.DAT"));
  for (size_t i = order.size(); i-- > 0;) {
    ASSERT_EQ(UndoNow(), "") << GameText(order[i]);
    EXPECT_EQ(TakeSnapshot(), before[i]) << "after the undo of " << GameText(order[i]);
  }
  EXPECT_EQ(UndoNow(),
            "nothing to undo: HISTORY.DAT holds no result recorded by result that the pool has");
}

// What --undo leaves: a round file that option R wrote, and a result that a
// later decided game depends on.
TEST_F(ResultCorrectionTest, UndoLeavesWhatResultDidNotMake) {
  InstallResults(right_, 1);
  ASSERT_EQ(Record({2, 1}, "florida"), "");
  InstallResults(right_, 2);  // option R writes round 2 after it
  const Snapshot made = TakeSnapshot();
  EXPECT_EQ(UndoNow(),
            "game 2.1 cannot be taken back: ROUND2.DAT holds it, which result did not create "
            "(option R at the console wrote it); change it with --correct");
  EXPECT_EQ(TakeSnapshot(), made);
  ASSERT_EQ(Record({3, 1}, "florida"), "");
  WriteFileBytes(kHistoryFileName, "*2.1 Florida Atlantic\r\n");  // 3.1 decided without result
  EXPECT_EQ(UndoNow(),
            "game 2.1 cannot be taken back: game 3.1, which Florida Atlantic played, is decided "
            "(GAMES.DAT); change game 2.1 with --correct");
}

// A process killed at any step of a correction's write, then the next
// writer: the pool is the one before the correction or the one after, byte
// for byte.
TEST_F(ResultCorrectionTest, AKillAtAnyStepOfACorrectionLeavesBeforeOrAfter) {
  InstallResults(wrong_, 4);
  ASSERT_EQ(Record({5, 1}, "kentucky"), "");  // a GAMES.DAT and a HISTORY.DAT to change too
  const Snapshot before = TakeSnapshot();
  ASSERT_EQ(CorrectNow({{{2, 3}, "kansas"}}, true), "");
  const Snapshot after = TakeSnapshot();
  ASSERT_NE(before, after);
  int steps = 0, afters = 0;
  for (int k = 0;; ++k) {
    Restore(before);
    const pid_t pid = fork();
    if (pid == 0) {
      int step = 0;
      SetWriteStepHookForTesting([&](WriteStep, const std::string&) {
        if (step++ == k) _exit(9);
      });
      _exit(CorrectNow({{{2, 3}, "kansas"}}, true).empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) != 9) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      steps = k;
      break;
    }
    { PoolWrite next(""); }
    const Snapshot now = TakeSnapshot();
    EXPECT_TRUE(now == before || now == after) << "killed at step " << k;
    afters += now == after;
  }
  EXPECT_GE(steps, 10);
  EXPECT_GT(afters, 0);
  EXPECT_LT(afters, steps);
}

}  // namespace
