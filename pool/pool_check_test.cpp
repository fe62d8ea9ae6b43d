/*
 * Builds small pools on disk, damages them and compares what CheckPool reports with the exact
 * texts expected, in order. The fixture's SetUp() writes a pool without findings; a test then
 * edits its files or the entries held in memory, and Findings() writes the entries, runs the check
 * and notes whether an error was among the findings. has_errors_ is therefore current only after a
 * call of Findings(). Tests that need TOURNIX.DAT absent or replaced call CheckPool themselves,
 * since Findings() would write that file again.
 */
#include "pool/pool_check.h"

#include <sys/stat.h>

#include <filesystem>

#include "pool/decided_games.h"
#include "pool/pool_files.h"
#include "tests/pools.h"

namespace {

using Severity = PoolFinding::Severity;
using Lines = std::vector<std::string>;

class PoolCheckTest : public PoolTest {
 protected:
  // A healthy pool: the 2023 field through round 2, weights, two entries.
  void SetUp() override {
    PoolTest::SetUp();
    // Only rounds 1 and 2 get results, so the tests of GAMES.DAT and FINAL.DAT can rely on later
    // games being undecided.
    InstallResults(Results2023(), 2);
    WriteWeights({1, 2, 3, 4, 5, 6});
    // The two brackets must differ somewhere, or the healthy pool would already draw the warning
    // about identical brackets.
    Bracket other = Results2023();
    other[1][1] = "Purdue";  // a pick that lost is still a possible pick
    // Assigned, not appended: tests call SetUp() again for each case, and that must drop the edits
    // of the case before.
    entries_ = {EntryLines("Pat Doe [145]", Results2023()), EntryLines("Lee", other)};
  }
  // The findings as text, after writing the entries.
  Lines Findings() {
    WritePicksFile(entries_);
    const PoolCheck check = CheckPool("");
    Lines texts;
    for (const PoolFinding& f : check.findings) texts.push_back(FindingText(f));
    has_errors_ = check.HasErrors();
    return texts;
  }
  std::vector<Lines> entries_;
  bool has_errors_ = false;
};

TEST_F(PoolCheckTest, AHealthyPoolHasNothingToSay) {
  // Not even a warning is allowed. The other tests compare whole lists, so a finding here would
  // turn up in theirs as well.
  EXPECT_EQ(Findings(), Lines{});
  EXPECT_FALSE(has_errors_);
}

// Each hand edit of the picks file, with the line it is found at.
TEST_F(PoolCheckTest, PicksFileProblems) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Lines>&)> edit;
    Lines findings;
    bool error;
  } cases[] = {
      {"a pick that cannot reach its game",
       [](std::vector<Lines>& e) { e[1][33] = "Duke"; },  // round 2 game 1: teams of games 1-2
       {"TOURNIX.DAT:98: error: the pick of round 2 game 1 of \"Lee\" is \"Duke\", none of the "
        "teams that can play there"},
       true},
      {"compared as the standings compare: cut to 19, quotes stripped",
       [](std::vector<Lines>& e) {
         // The quotes are dropped before the comparison, so this pick draws no finding; only the
         // one below does.
         e[1][1] = "\"Purdue\"";
         e[1][2] = "Florida Atlantic and more";  // the first 19: "Florida Atlantic an"
       },
       {"TOURNIX.DAT:67: error: the pick of round 1 game 2 of \"Lee\" is \"Florida Atlantic an\", "
        "none of the teams that can play there"},
       true},
      {"a blank line inserted shifts the rest",
       [](std::vector<Lines>& e) { e[0].insert(e[0].begin() + 63, ""); },
       {"TOURNIX.DAT:64: error: blank line where the pick of round 6 game 1 of \"Pat Doe [145]\" "
        "belongs",
        "TOURNIX.DAT:66: error: the pick of round 1 game 1 of \"UConn\" is \"Lee\", none of the "
        "teams that can play there",
        "TOURNIX.DAT:67: error: the pick of round 1 game 2 of \"UConn\" is \"Purdue\", none of "
        "the teams that can play there",
        "TOURNIX.DAT:68: error: the pick of round 1 game 3 of \"UConn\" is \"Florida Atlantic\", "
        "none of the teams that can play there",
        "TOURNIX.DAT:65: error: 59 more picks of \"UConn\" fit no game (a line lost or added by "
        "hand above?)",
        "TOURNIX.DAT:129: error: the entry of \"UConn\" ends after 0 of its 63 picks "
        "(the file ends inside it: lines lost or added by hand?)"},
       true},
      {"exactly as many bad picks as are shown: no line of more",
       [](std::vector<Lines>& e) { e[1][1] = e[1][2] = e[1][3] = "Gonzaga"; },
       {"TOURNIX.DAT:66: error: the pick of round 1 game 1 of \"Lee\" is \"Gonzaga\", none of the "
        "teams that can play there",
        "TOURNIX.DAT:67: error: the pick of round 1 game 2 of \"Lee\" is \"Gonzaga\", none of the "
        "teams that can play there",
        "TOURNIX.DAT:68: error: the pick of round 1 game 3 of \"Lee\" is \"Gonzaga\", none of the "
        "teams that can play there"},
       true},
      {"one bad pick more than are shown",
       [](std::vector<Lines>& e) { e[1][1] = e[1][2] = e[1][3] = e[1][4] = "Gonzaga"; },
       {"TOURNIX.DAT:66: error: the pick of round 1 game 1 of \"Lee\" is \"Gonzaga\", none of the "
        "teams that can play there",
        "TOURNIX.DAT:67: error: the pick of round 1 game 2 of \"Lee\" is \"Gonzaga\", none of the "
        "teams that can play there",
        "TOURNIX.DAT:68: error: the pick of round 1 game 3 of \"Lee\" is \"Gonzaga\", none of the "
        "teams that can play there",
        "TOURNIX.DAT:65: error: 1 more picks of \"Lee\" fit no game (a line lost or added by "
        "hand above?)"},
       true},
      {"the same player twice and the same bracket: warnings",
       [](std::vector<Lines>& e) { e.push_back(EntryLines("Pat Doe [145]", Results2023())); },
       {"TOURNIX.DAT:129: warning: the same player line as line 1: \"Pat Doe [145]\"",
        "TOURNIX.DAT:129: warning: the same bracket as the entry at line 1"},
       false},
  };
  for (const Case& c : cases) {
    SetUp();
    c.edit(entries_);
    // Kept in a local so that the check has run, and has_errors_ is current, before either
    // comparison.
    const Lines findings = Findings();
    EXPECT_EQ(findings, c.findings) << c.what;
    EXPECT_EQ(has_errors_, c.error) << c.what;
  }
}

// Damages the results and weights while the entries stay healthy. Each case must contain an error,
// so the struct needs no flag for it.
TEST_F(PoolCheckTest, ResultsAndWeightsProblems) {
  // Read before the loop, while the files are whole. The edits work on copies of these lists, so
  // one case's damage does not reach the next.
  Lines field = SplitLines(ReadFileBytes("FIELD.DAT"));
  Lines round1 = SplitLines(ReadFileBytes("ROUND1.DAT"));
  struct Case {
    const char* what;
    std::function<void()> edit;
    Lines findings;
  } cases[] = {
      {"inconsistent winner",
       [&] {
         Lines r = round1;
         r[2] = "Purdue";
         WriteFileBytes("ROUND1.DAT", CrLfLines(r));
       },
       {"ROUND1.DAT:3: error: inconsistent data: in the game between Duke and Oral Roberts, the "
        "results file indicates the winner is Purdue"}},
      {"short round file and stray lines",
       [&] {
         // Games 31 and 32 lose their winners. Round 2 game 16 is fed by just these two, so both
         // its teams are empty and its recorded winner matches neither, while game 15, fed by
         // games 29 and 30, draws no finding.
         Lines r(round1.begin(), round1.begin() + 30);
         WriteFileBytes("ROUND1.DAT", CrLfLines(r));
         Lines f = field;
         f.push_back("");
         f.push_back("Gonzaga again");
         WriteFileBytes("FIELD.DAT", CrLfLines(f));
       },
       {"FIELD.DAT:65: warning: blank line after the 64 teams",
        "FIELD.DAT:66: error: stray line after the 64 teams: \"Gonzaga again\" (ignored when the "
        "pool is read)",
        "ROUND1.DAT:31: error: the file ends after 30 of the 32 games of round 1",
        // Its last game has no teams.
        "ROUND2.DAT:16: error: inconsistent data: in the game between  and , the results file "
        "indicates the winner is UCLA"}},
      {"a gap in the round files",
       [] { std::filesystem::remove("ROUND1.DAT"); },
       {"ROUND2.DAT: error: results of round 2 but none of round 1 (ROUND1.DAT is missing)"}},
      {"weights",
       [] { WriteFileBytes("WEIGHTS.DAT", "1\r\n2\r\n\r\nthree\r\n4\r\n"); },
       {"WEIGHTS.DAT:3: warning: blank line",
        "WEIGHTS.DAT:4: error: the weight of round 3 is no whole number from -32768 to 32767",
        "WEIGHTS.DAT:5: error: only 4 of the 6 weights"}},
      {"no weights",
       [] { std::filesystem::remove("WEIGHTS.DAT"); },
       {"WEIGHTS.DAT: error: missing: no weights have been entered (option W)"}},
  };
  for (const Case& c : cases) {
    SetUp();
    // Must follow SetUp(), which would otherwise write the damaged files whole again.
    c.edit();
    EXPECT_EQ(Findings(), c.findings) << c.what;
    EXPECT_TRUE(has_errors_) << c.what;
  }
}

// A pool file that is there but is no regular file is read as missing by
// every reader: the check names it as an error, whichever file it is.
TEST_F(PoolCheckTest, APoolFileThatIsNoRegularFileIsAnError) {
  struct Case {
    const char* name;
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a check
    // that simply opened it would hang this test instead of failing it. A directory is the other
    // trap: on POSIX systems opening it to read can succeed, and only the reading fails.
    bool fifo;  // else a directory
    Lines findings;
  } cases[] = {
      {"TOURNIX.DAT",
       true,
       {"TOURNIX.DAT: error: cannot be opened (error 5: not a regular file, or not readable): the "
        "pool is read as if it were missing"}},
      {"TOURNIX.DAT",
       false,
       {"TOURNIX.DAT: error: cannot be opened (error 5: not a regular file, or not readable): the "
        "pool is read as if it were missing"}},
      {"ROUND2.DAT",
       false,
       {"ROUND2.DAT: error: cannot be opened (error 5: not a regular file, or not readable): the "
        "pool is read as if it were missing"}},
      {"FIELD.DAT",
       true,
       {"FIELD.DAT: error: cannot be opened (error 5: not a regular file, or not readable): the "
        "pool is read as if it were missing"}},
      {"WEIGHTS.DAT",
       false,
       {"WEIGHTS.DAT: error: cannot be opened (error 5: not a regular file, or not readable): the "
        "pool is read as if it were missing"}},
  };
  for (const Case& c : cases) {
    SetUp();
    // Written before the file is replaced. Findings() is not used here because it would write
    // TOURNIX.DAT again, onto the FIFO or directory.
    WritePicksFile(entries_);
    std::filesystem::remove(c.name);
    if (c.fifo) {
      // Ends the test at once on failure: without the FIFO the file would just be missing, which
      // is another finding.
      ASSERT_EQ(mkfifo(c.name, 0600), 0);
    } else {
      std::filesystem::create_directory(c.name);
    }
    const PoolCheck check = CheckPool("");
    Lines texts;
    for (const PoolFinding& f : check.findings) texts.push_back(FindingText(f));
    EXPECT_EQ(texts, c.findings) << c.name << (c.fifo ? " (FIFO)" : " (directory)");
    EXPECT_TRUE(check.HasErrors()) << c.name;
    // Clears the name for the next case, which writes regular files again; remove() also takes an
    // empty directory.
    std::filesystem::remove(c.name);
  }
}

// TOURNIX.DAT does not exist here, because only Findings() writes the entries and it is not
// called. A missing field is an error, but missing picks are a warning, as a new pool has none
// yet.
TEST_F(PoolCheckTest, NoFieldNoPicks) {
  std::filesystem::remove("FIELD.DAT");
  // Rounds without a file are no problem: remove() returns false for them and does not throw.
  for (int r = 1; r <= kRounds; ++r) std::filesystem::remove(RoundDataFileName(r));
  std::filesystem::remove("WEIGHTS.DAT");
  const PoolCheck check = CheckPool("");
  // An assertion, because the indexes below need three findings. The middle one, about the
  // weights, is only counted.
  ASSERT_EQ(check.findings.size(), 3u);
  EXPECT_EQ(FindingText(check.findings[0]),
            "FIELD.DAT: error: missing: the field has not been set up");
  EXPECT_EQ(FindingText(check.findings[2]), "TOURNIX.DAT: warning: missing: no entries yet");
}

}  // namespace

namespace {

// GAMES.DAT beside the round files: option R wrote round 2 with a winner
// that GAMES.DAT has otherwise, and a later game no longer fits.
TEST_F(PoolCheckTest, GamesThatDifferFromTheRoundFiles) {
  struct Case {
    const char* what;
    std::string games, final_points;  // "": no file
    // Findings follow the lines of GAMES.DAT, not the order of play, so 4.1 comes before 3.2. Game
    // 4.1 needs the winners of 3.1 and 3.2, and no valid one is recorded; 3.2 takes its teams from
    // games 2.3 and 2.4, which Duke did not win.
    Lines findings;
    bool error;
  } cases[] = {
      {"games that agree, and games beyond the round files",
       "2.1 Florida Atlantic\r\n3.1 Florida Atlantic\r\n",
       "",
       {},
       false},
      {"a game that differs, and one its change leaves without its teams",
       "2.1 Florida Atlantic\r\n2.2 Duke\r\n4.1 Florida Atlantic\r\n3.2 Duke\r\n",
       "",
       {"GAMES.DAT:2: error: game 2.2: Duke recorded, but ROUND2.DAT has Tennessee as its winner",
        "GAMES.DAT:3: error: game 4.1: Florida Atlantic recorded, but its teams are not known yet",
        "GAMES.DAT:4: error: game 3.2: Duke recorded, but Duke is not a team of the game, Kansas "
        "State against Michigan State"},
       true},
      {"a line that is no game",
       "2.1 Florida Atlantic\r\nFlorida\r\n",
       "",
       {"GAMES.DAT:2: error: \"Florida\" is not ROUND.GAME, such as 2.3"},
       true},
      {"the final's points before the final",
       "",
       "131\r\n",
       {"FINAL.DAT: warning: the final's points, but the final is not decided"},
       false},
  };
  // SetUp() is not repeated here, so both files are removed by hand to keep one case out of the
  // next.
  for (const Case& c : cases) {
    std::filesystem::remove("GAMES.DAT");
    std::filesystem::remove("FINAL.DAT");
    if (!c.games.empty()) WriteFileBytes("GAMES.DAT", c.games);
    if (!c.final_points.empty()) WriteFileBytes("FINAL.DAT", c.final_points);
    EXPECT_EQ(Findings(), c.findings) << c.what;
    EXPECT_EQ(has_errors_, c.error) << c.what;
  }
}

// What a killed writer left: its journals, each with what the next writer
// does (warnings), and a bad line of HISTORY.DAT (an error at its line).
TEST_F(PoolCheckTest, JournalsLeftAndABadHistoryLine) {
  WriteFileBytes("HISTORY.DAT", "3.1 Alabama\r\n*9.9 Nobody\r\n");
  // The journal's second line decides the message: after COMMITTED the next writer completes the
  // change, after PREPARED, further down, it undoes it. For PIXBATCH.JNL an empty file is enough
  // to draw the warning.
  WriteFileBytes("POOLCHNG.JNL", "TOURNIX POOL CHANGE 1\r\nCOMMITTED\r\n0\r\nEND\r\n");
  WriteFileBytes("PIXBATCH.JNL", "");
  EXPECT_EQ(Findings(),
            (Lines{"HISTORY.DAT:2: error: " +
                       [] {
                         // Takes the message from the parser itself, so that new wording there
                         // does not break this test.
                         RecordedGame game;
                         return ParseGameLine("9.9 Nobody", game);
                       }(),
                   "POOLCHNG.JNL: warning: a change of the pool's files was made but not "
                   "finished: the next writer of the pool puts its files in place",
                   "PIXBATCH.JNL: warning: an option F import was cut short: the next writer of "
                   "the pool finishes it (cuts off TOURNIX.DAT any entry left in part, deletes "
                   "the files already added, and gives the others back their .PIX names for "
                   "the next import)"}));
  // True because of HISTORY.DAT alone: once that is removed, the journal left below gives a
  // warning and no error.
  EXPECT_TRUE(has_errors_);
  std::remove("HISTORY.DAT");
  std::remove("PIXBATCH.JNL");
  WriteFileBytes("POOLCHNG.JNL", "TOURNIX POOL CHANGE 1\r\nPREPARED\r\n0\r\nEND\r\n");
  EXPECT_EQ(Findings(), Lines{"POOLCHNG.JNL: warning: a change of the pool's files was cut "
                              "short before it was made: the next writer of the pool undoes it"});
  EXPECT_FALSE(has_errors_);
}

// PRIZES.DAT: a plan that reads is no finding; one that does not is an
// error at its line, between HISTORY.DAT's and WEIGHTS.DAT's.
TEST_F(PoolCheckTest, PrizesThatCannotBe) {
  WriteFileBytes("PRIZES.DAT", "FEE 10\r\nPLACE 1 60%\r\nPLACE 2 40%\r\n");
  EXPECT_EQ(Findings(), Lines{});
  WriteFileBytes("PRIZES.DAT", "FEE 10\r\nPLACE 1 50%\r\nPLACE 2 40%\r\n");
  // This bad line and the missing weights put a finding on either side of the one for PRIZES.DAT,
  // so that its place in the order can be checked.
  WriteFileBytes("HISTORY.DAT", "*9.9 Nobody\r\n");
  std::remove("WEIGHTS.DAT");
  const std::vector<std::string> findings = Findings();
  ASSERT_EQ(findings.size(), 3u);
  // rfind with position 0 can match only at the start, so a result of 0 means that the finding
  // begins with this text.
  EXPECT_EQ(findings[0].rfind("HISTORY.DAT:1: error: ", 0), 0u);
  EXPECT_EQ(findings[1], "PRIZES.DAT:3: error: the percents add up to 90.00, not 100");
  EXPECT_EQ(findings[2].rfind("WEIGHTS.DAT", 0), 0u);
  EXPECT_TRUE(has_errors_);
}

}  // namespace
