/*
 * Runs the game results report through its menu function and compares the bytes sent to OUT.TXT.
 * Chance is taken out by replacing the random source, so the word drawn for each game is known in
 * advance. The cases cover which rounds appear, how the lines of SYNONYMS.DAT become words, and
 * when that file is read.
 */
#include "platform/clock.h"
#include "platform/text.h"
#include "scoring/scoring.h"
#include "tests/pools.h"

namespace {

class GameResultsTest : public PoolTest {
 protected:
  std::string Report() {
    console_.AddKeys(SendTo("OUT.TXT"));
    ReportGameResults();
    EXPECT_TRUE(KeepRunning);
    EXPECT_FALSE(ReportOpen);
    return ReadFileBytes("OUT.TXT");
  }
  ScriptedConsole console_;
};

std::string Expected() {
  return ReadFileBytes(SourcePath("tests/data/reports/game_results_round6.txt"));
}

TEST_F(GameResultsTest, EveryDecidedGameByteForByte) {
  InstallResults(Results2023(), 6);
  // No synonyms file has been written yet, so this is the report with the built-in word.
  EXPECT_EQ(Report(), Expected());
  // "defeated" as the only synonym gives the same report.
  WriteFileBytes("SYNONYMS.DAT", "defeated\r\n");
  EXPECT_EQ(Report(), Expected());
}

TEST_F(GameResultsTest, OnlyTheRoundsThatHaveResults) {
  InstallResults(Results2023(), 2);
  std::string expected = Expected();
  // The report for two rounds must be the start of the six-round one, up to the heading of round
  // 3.
  EXPECT_EQ(Report(), expected.substr(0, expected.find("\r\n  In round 3 ...")));
  ResetProgramState();
  InstallResults(Results2023(), 0);
  // Old text in the file shows that a report without rounds still empties it.
  WriteFileBytes("OUT.TXT", "old");
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(console_.RowAt(console_.Snapshots().size() - 1, 6), "  Send report to: OUT.TXT");
}

TEST_F(GameResultsTest, SynonymsStandForDefeated) {
  InstallResults(Results2023(), 1);
  std::string many;
  // 300 lines are more than the 256 that are kept.
  for (int i = 1; i <= 300; ++i) many += "word " + IntText(i) + "\r\n";
  struct Case {
    const char* name;
    std::string file;
    std::function<int(int)> random;
    std::vector<std::string> first_lines;  // the round's first three game lines
  };
  int next = 0;
  // The random functions also check the range they are given. With the empty line, the draw
  // answers 0 only when asked for one of 3, so that line must count as a word; with the long file,
  // n - 1 leads to word 256 only if n is 256. The cut at 24 characters falls right after "just,".
  const Case cases[] = {
      {"one word",
       "edged\r\n",
       nullptr,
       {"  Fairleigh Dickinson edged Purdue", "  Florida Atlantic edged Memphis",
        "  Duke edged Oral Roberts"}},
      {"each line draws its own",
       "beat\r\nstunned\r\ntopped\r\n",
       [&](int n) { return next++ % n; },
       {"  Fairleigh Dickinson beat Purdue", "  Florida Atlantic stunned Memphis",
        "  Duke topped Oral Roberts"}},
      {"first 24 characters",
       "got past, and only just, in overtime\r\n",
       nullptr,
       {"  Fairleigh Dickinson got past, and only just, Purdue",
        "  Florida Atlantic got past, and only just, Memphis",
        "  Duke got past, and only just, Oral Roberts"}},
      {"empty line, quotes and blanks kept",
       "\r\n\"sank\"\r\n rolled \r\n",
       [](int n) { return n == 3 ? 0 : -1; },
       {"  Fairleigh Dickinson  Purdue", "  Florida Atlantic  Memphis", "  Duke  Oral Roberts"}},
      {"at most 256 lines",
       many,
       [](int n) { return n - 1; },
       {"  Fairleigh Dickinson word 256 Purdue", "  Florida Atlantic word 256 Memphis",
        "  Duke word 256 Oral Roberts"}},
  };
  for (const Case& c : cases) {
    // The drawing function of the second case holds `next` by reference, so each case must start
    // it at 0 again.
    next = 0;
    WriteFileBytes("SYNONYMS.DAT", c.file);
    SetRandomForTesting(c.random);
    std::string report = Report();
    std::string head = "\r\n  In round 1 ...\r\n\r\n";
    for (const std::string& line : c.first_lines) head += line + "\r\n";
    EXPECT_EQ(report.substr(0, head.size()), head) << c.name;
  }
  // The quoted synonym is drawn as it stands.
  WriteFileBytes("SYNONYMS.DAT", "\r\n\"sank\"\r\n");
  // Index 1 is the second word, the one in quotes.
  SetRandomForTesting([](int) { return 1; });
  EXPECT_NE(Report().find("  Fairleigh Dickinson \"sank\" Purdue\r\n"), std::string::npos);
}

TEST_F(GameResultsTest, SynonymsAreReadAgainForEveryRound) {
  InstallResults(Results2023(), 2);
  WriteFileBytes("SYNONYMS.DAT", "upset\r\n");
  // The draw itself rewrites the file. Round 1 has its words loaded by then and keeps "upset"; the
  // load for round 2 finds "outlasted".
  SetRandomForTesting([](int) {
    WriteFileBytes("SYNONYMS.DAT", "outlasted\r\n");
    return 0;
  });
  std::string report = Report();
  size_t round2 = report.find("  In round 2 ...");
  ASSERT_NE(round2, std::string::npos);
  EXPECT_NE(report.find("  Fairleigh Dickinson upset Purdue"), std::string::npos);
  // The 19 characters are the two blanks, "Florida Atlantic" and a blank before the word, so its
  // first use in the whole report must be in this round 2 line.
  EXPECT_EQ(report.find("outlasted"),
            report.find("  Florida Atlantic outlasted Fairleigh Dickinson\r\n") + 19);
  EXPECT_EQ(report.find("upset", round2), std::string::npos);
}

}  // namespace
