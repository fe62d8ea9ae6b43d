/*
 * Checks how LoadResults fills Results from FIELD.DAT and the round files, and what makes it stop.
 * A test puts the files it needs into the pool's directory, calls LoadResults, then looks at what
 * that leaves behind: Results, ResultsThroughRound, KeepRunning and the screen text. Rounds are
 * read in order, each checked against the one before, so the content of an earlier file decides
 * whether a later one is accepted.
 */
#include <sys/stat.h>

#include "platform/screen.h"
#include "platform/text.h"
#include "tests/test_util.h"

namespace {

class LoadResultsTest : public PoolTest {
 protected:
  std::vector<std::string> Field() {
    std::vector<std::string> teams;
    for (int s = 1; s <= 64; ++s) teams.push_back("Team" + IntText(s));
    return teams;
  }
  // Winners of round 1: the first team of every game.
  std::vector<std::string> FirstTeamsWin() {
    std::vector<std::string> winners;
    // Game g is between entries 2g-1 and 2g of the field, so game 3 goes to Team5.
    for (int g = 1; g <= 32; ++g) winners.push_back("Team" + IntText(2 * g - 1));
    return winners;
  }
  ScriptedConsole console_;
};

TEST_F(LoadResultsTest, NothingThereLeavesNoField) {
  // A missing file is no error: LoadRound returns before it touches ResultsThroughRound, which
  // stays at -1.
  LoadResults();
  EXPECT_EQ(ResultsThroughRound, -1);
  EXPECT_TRUE(KeepRunning);
  EXPECT_EQ(ScriptedConsole::CurrentText(), "");
}

TEST_F(LoadResultsTest, DebugTraceForSevenMissingFiles) {
  Debug = true;
  LoadResults();
  std::string expected;
  for (int r = 0; r <= 6; ++r) {
    // Rounds 1 and 2 give exactly 80 characters (27 + 10 + 24 + 2 + 16 + 1), so each adds an empty
    // row.
    std::string looking = "  Looking for results file " + RoundFileName[r] +
                          " for the results of the " + IntText(GamesInRound(r)) +
                          " games in round " + IntText(r);
    // A line of exactly 80 characters wraps before its line end, as on the
    // console, and leaves an empty row behind it.
    expected += looking + (looking.size() == 80 ? "\n\n" : "\n");
    expected += "  Results for round " + IntText(r) + " have not been entered yet\n";
  }
  expected.pop_back();
  // 14 lines scroll nothing off a 25-row screen.
  EXPECT_EQ(ScriptedConsole::CurrentText(), expected);
}

TEST_F(LoadResultsTest, RealDataLoadsThroughRound6) {
  for (int r = 0; r <= 6; ++r)
    CopyFromSource("tests/data/2023/" + RoundFileName[r], RoundFileName[r]);
  LoadResults();
  EXPECT_EQ(ResultsThroughRound, 6);
  EXPECT_TRUE(KeepRunning);
  EXPECT_EQ(Results[6][1].str(), "UConn");
  EXPECT_TRUE(IsConsistent(Results));
}

TEST_F(LoadResultsTest, FieldLinesCutQuotedAndExtra) {
  std::vector<std::string> field = Field();
  field[0] = std::string(25, 'L');
  // The cut to 19 characters comes before the quotes are dropped: of these 21 characters the
  // opening quote and 18 Qs are kept, then the 18 Qs alone.
  field[1] = "\"" + std::string(19, 'Q') + "\"";
  field[2] = "\"Quoted\"";
  field[3] = "One\"";
  field[4] = "";
  for (int i = 0; i < 6; ++i) field.push_back("extra");
  WriteFileBytes("FIELD.DAT", CrLfLines(field));
  LoadResults();
  EXPECT_EQ(ResultsThroughRound, 0);
  EXPECT_EQ(Results[0][1].str(), std::string(19, 'L'));
  EXPECT_EQ(Results[0][2].str(), std::string(18, 'Q'));
  EXPECT_EQ(Results[0][3].str(), "Quoted");
  EXPECT_EQ(Results[0][4].str(), "One");
  EXPECT_EQ(Results[0][5].str(), "");
  EXPECT_EQ(ScriptedConsole::CurrentText(), "");
}

TEST_F(LoadResultsTest, ShortFieldEndsWithBellAndOneMessage) {
  std::vector<std::string> field = Field();
  // One line short. LoadRound sets ResultsThroughRound before it acts on the status, hence 0 and
  // not -1 below; the cleared KeepRunning then keeps LoadResults from ROUND1.DAT.
  field.resize(63);
  WriteFileBytes("FIELD.DAT", CrLfLines(field));
  CopyFromSource("tests/data/2023/ROUND1.DAT", "ROUND1.DAT");
  LoadResults();
  EXPECT_FALSE(KeepRunning);
  EXPECT_EQ(ResultsThroughRound, 0);  // later rounds are not tried
  EXPECT_EQ(console_.Bells(), 1);
  EXPECT_EQ(ScriptedConsole::CurrentText(), "  Unexpected end of file in results file for round0!");
}

TEST_F(LoadResultsTest, RoundFileFiveLinesShortReportsOnce) {
  WriteFileBytes("FIELD.DAT", CrLfLines(Field()));
  std::vector<std::string> winners = FirstTeamsWin();
  winners.resize(27);
  WriteFileBytes("ROUND1.DAT", CrLfLines(winners));
  LoadResults();
  EXPECT_FALSE(KeepRunning);
  EXPECT_EQ(ResultsThroughRound, 1);
  EXPECT_EQ(ScriptedConsole::CurrentText(), "  Unexpected end of file in results file for round1!");
}

TEST_F(LoadResultsTest, InconsistentWinnerNamesBothTeams) {
  struct Case {
    const char* name;
    std::string third_winner;
  };
  // Game 3 is Team5 against Team6, and a winner must equal one of them exactly, case and blanks
  // included.
  const Case cases[] = {{"unknown team", "Nobody"},
                        {"case differs", "team5"},
                        {"trailing blank", "Team5 "}};
  for (const Case& c : cases) {
    // The case before left KeepRunning false, with which LoadResults would read no file.
    ResetProgramState();
    ClrScr();
    WriteFileBytes("FIELD.DAT", CrLfLines(Field()));
    std::vector<std::string> winners = FirstTeamsWin();
    winners[2] = c.third_winner;
    WriteFileBytes("ROUND1.DAT", CrLfLines(winners));
    LoadResults();
    EXPECT_FALSE(KeepRunning) << c.name;
    EXPECT_EQ(Results[1][3].str(), c.third_winner) << c.name;  // stored anyway
    EXPECT_TRUE(Results[1][4].empty()) << c.name;             // the rest unread
    EXPECT_EQ(ScriptedConsole::CurrentText(),
              "\n"
              "  The results file for round 1 contains inconsistent data!\n"
              "  In the game between Team5 and Team6,\n"
              "  the results file indicates the winner is " + c.third_winner + ".")
        << c.name;
  }
}

TEST_F(LoadResultsTest, GapInRoundFilesIsInconsistent) {
  WriteFileBytes("FIELD.DAT", CrLfLines(Field()));
  // Without ROUND1.DAT the names of round 1 stay empty, so Team1 matches neither side of game 1.
  // That is what gets reported, although the file is also 15 lines short.
  WriteFileBytes("ROUND2.DAT", CrLfLines({"Team1"}));
  LoadResults();
  EXPECT_FALSE(KeepRunning);
  EXPECT_EQ(ResultsThroughRound, 2);
  EXPECT_NE(ScriptedConsole::CurrentText().find("round 2 contains inconsistent data!"),
            std::string::npos);
}

TEST_F(LoadResultsTest, UnreadableFileIsNotEnteredYet) {
  WriteFileBytes("FIELD.DAT", CrLfLines(Field()));
  // A directory of that name cannot be read as a file and counts as missing, so loading goes on.
  mkdir("ROUND1.DAT", 0755);
  LoadResults();
  EXPECT_TRUE(KeepRunning);
  EXPECT_EQ(ResultsThroughRound, 0);
}

}  // namespace
