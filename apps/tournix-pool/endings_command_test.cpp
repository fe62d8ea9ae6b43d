// tournix-pool endings as the program runs it: the three forms of one small
// pool, byte for byte, and the refusals.
#include <unistd.h>

#include <cstdio>

#include "apps/tournix-pool/pool_command.h"
#include "pool/prizes.h"
#include "tests/pools.h"

namespace {

// tournix-pool with `args` in the current directory: its exit status, and
// its standard output in `out`.
int RunPool(std::vector<std::string> args, std::string* out) {
  // The program name and --quiet go in front, so a test names just the subcommand and its options:
  // {"endings"} runs as tournix-pool --quiet endings.
  args.insert(args.begin(), {"tournix-pool", "--quiet"});
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here until the
  // program has returned.
  for (std::string& arg : args) argv.push_back(arg.data());
  std::FILE* file = std::tmpfile();
  // Text still buffered from earlier output has to leave before the descriptor is swapped, or it
  // would land in the temporary file and spoil the comparison.
  std::fflush(stdout);
  // Keeps the real standard output under another descriptor, so that it can be put back after the
  // run.
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(file), STDOUT_FILENO);
  // Keeps the complaints of refused runs out of the test's own output; the captured text is
  // dropped.
  testing::internal::CaptureStderr();
  const int status = RunPoolProgram(static_cast<int>(argv.size()), argv.data());
  testing::internal::GetCapturedStderr();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  out->clear();
  // The duplicated descriptor shares its file position with this one, so after the run it stands
  // behind the output and must go back to the start before reading.
  std::rewind(file);
  char buffer[1 << 16];
  // Appends by length, so the line ends arrive as the program wrote them; the CSV cases compare
  // "\r\n" exactly.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) out->append(buffer, n);
  std::fclose(file);
  return status;
}

class EndingsCommandTest : public PoolTest {
 protected:
  // The final alone is left, T1 against T33, after every first team won;
  // Ann picks T1, Bo and "Cy, Jr." T33, Ann and Bo are perfect so far (160),
  // Cy missed a game of round 1 (159). Fee 1.00, 60/40: the top two
  // places are listed.
  void SetUp() override {
    PoolTest::SetUp();
    Bracket results = NumberedField();
    PlayOut(results, [](int, int) { return true; });
    // The results are played out to the champion, but just the rounds before the last are
    // installed, so game 6.1 stays open.
    InstallResults(results, kRounds - 1);
    // With these weights a full round is worth 32 points: 32 games at 1, 16 at 2, down to 2 at 16.
    // Five perfect rounds make 160, and the right champion adds 32 for 192.
    WriteWeights({1, 2, 4, 8, 16, 32});
    auto entry = [&results](const std::string& player, bool missed, const char* champion) {
      // Starts from the true results, so an entry is perfect but for what is changed below.
      Bracket picks = results;
      // Game 2 of round 1 is between places 3 and 4 of the field, and place 3 won it. Picking
      // place 4 costs the one point of that game and nothing later, because the winner loses to T1
      // in round 2.
      if (missed) picks[1][2] = picks[0][4];
      picks[kRounds][1] = champion;
      return EntryLines(player, picks);
    };
    WritePicksFile(
        {entry("Ann", false, "T1"), entry("Bo", false, "T33"), entry("Cy, Jr.", true, "T33")});
    PrizePlan plan;
    plan.fee = 100;
    // The shares are parts of 10000. Three fees of 100 cents make 300, of which 6000 parts are 180
    // and 4000 parts are 120.
    plan.shares = {6000, 4000};
    WriteFileBytes("PRIZES.DAT", PrizesFileBytes(plan));
  }
};

// When T33 wins, Cy's 159 + 32 = 191 passes Ann's 160, so the second place changes hands between
// the two outcomes. The entry "Cy, Jr." is there for its comma, which the CSV form has to quote.
TEST_F(EndingsCommandTest, EveryFormOfTheFinalLeft) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"endings"},
       "Every way the last game can go: 2 outcomes, 3 entries.\n"
       "Prizes: 3.00 in all; place 1 1.80, place 2 1.20.\n"
       "\n"
       "Champion T1: 1 outcome\n"
       "\n"
       "Outcome 1: 6.1 T1\n"
       "  Rank  Points  Wins  Entry\n"
       "     1     192  1.80  Ann\n"
       "     2     160  1.20  Bo\n"
       "\n"
       "Champion T33: 1 outcome\n"
       "\n"
       "Outcome 2: 6.1 T33\n"
       "  Rank  Points  Wins  Entry\n"
       "     1     192  1.80  Bo\n"
       "     2     191  1.20  Cy, Jr.\n"
       "\n"
       "The outcomes in which each entry wins a prize:\n"
       "  Ann: 1 of 2 outcomes: 1 (1.80)\n"
       "  Bo: 2 of 2 outcomes: 1, 2 (1.20 to 1.80)\n"
       "  Cy, Jr.: 1 of 2 outcomes: 2 (1.20)\n"},
      {{"endings", "--format", "csv"},
       "outcome,champion,6.1,rank,tied,name,points,wins\r\n"
       "1,T1,T1,1,false,Ann,192,1.80\r\n"
       "1,T1,T1,2,false,Bo,160,1.20\r\n"
       "2,T33,T33,1,false,Bo,192,1.80\r\n"
       "2,T33,T33,2,false,\"Cy, Jr.\",191,1.20\r\n"},
      {{"endings", "--format", "csv", "--by-entry"},
       "name,outcomes_won,outcomes,least,most\r\n"
       "Ann,1,1,1.80,1.80\r\n"
       "Bo,2,1 2,1.20,1.80\r\n"
       "\"Cy, Jr.\",1,2,1.20,1.20\r\n"},
      {{"endings", "--format", "json", "--by-entry"},
       "{\n \"games_left\": 1,\n \"games\": [\n  \"6.1\"\n ],\n \"outcomes\": 2,\n"
       " \"prizes\": true,\n \"paid_places\": [\n  {\n   \"place\": 1,\n   \"cents\": 180\n  },\n"
       "  {\n   \"place\": 2,\n   \"cents\": 120\n  }\n ],\n"
       " \"top_places\": 2,\n \"entries\": [\n"
       "  {\n   \"name\": \"Ann\",\n   \"outcomes_won\": [\n"
       "    {\n     \"outcome\": 1,\n     \"wins_cents\": 180\n    }\n   ]\n  },\n"
       "  {\n   \"name\": \"Bo\",\n   \"outcomes_won\": [\n"
       "    {\n     \"outcome\": 1,\n     \"wins_cents\": 120\n    },\n"
       "    {\n     \"outcome\": 2,\n     \"wins_cents\": 180\n    }\n   ]\n  },\n"
       "  {\n   \"name\": \"Cy, Jr.\",\n   \"outcomes_won\": [\n"
       "    {\n     \"outcome\": 2,\n     \"wins_cents\": 120\n    }\n   ]\n  }\n ]\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::string out;
    EXPECT_EQ(RunPool(c.args, &out), kExitOk);
    EXPECT_EQ(out, c.expected);
  }
}

// Replaces the three entries of SetUp by one and keeps its results and prizes. Just the first line
// is compared, since the singular "1 entry." is the point here.
TEST_F(EndingsCommandTest, APoolOfOneEntrySaysSo) {
  Bracket results = NumberedField();
  PlayOut(results, [](int, int) { return true; });
  WritePicksFile({EntryLines("Ann", results)});
  std::string out;
  EXPECT_EQ(RunPool({"endings"}, &out), kExitOk);
  EXPECT_EQ(out.substr(0, out.find('\n')), "Every way the last game can go: 2 outcomes, 1 entry.");
}

// Each step works on the pool the step before left behind: first a prizes file that can't be read,
// then none, then too many open games. RunPool clears out on each call, so an empty string after a
// refusal is that run's own output.
TEST_F(EndingsCommandTest, RefusedWithTooManyGamesLeftOrABadPrizesFile) {
  std::string out;
  WriteFileBytes("PRIZES.DAT", "FEE ten\r\n");
  EXPECT_EQ(RunPool({"endings"}, &out), kExitPoolError);
  EXPECT_EQ(out, "");
  std::remove("PRIZES.DAT");
  EXPECT_EQ(RunPool({"endings"}, &out), kExitOk);
  EXPECT_NE(out.find("No prizes file (PRIZES.DAT): the top 3 places only."), std::string::npos);
  Bracket results = NumberedField();
  PlayOut(results, [](int, int) { return true; });
  // Rounds 3 to 6 stay open, 8 + 4 + 2 + 1 = 15 games, which is above the limit of 7.
  InstallResults(results, 2);  // 15 games left
  EXPECT_EQ(RunPool({"endings"}, &out), kExitUsage);
  EXPECT_EQ(out, "");
}

}  // namespace
