/*
 * Runs the all-picks report through its menu function, with scripted keys that send it to OUT.TXT,
 * and compares the bytes of that file. The expected text comes from a stored report, from lines
 * built by hand or, for a large generated pool, from a second, simpler computation. The fixture's
 * Report helper also checks on each run that the program goes on and that the report and the picks
 * file are closed.
 */
#include "entries/entries.h"
#include "pool/all_picks.h"
#include "scoring/scoring.h"
#include "tests/pools.h"

namespace {

const char kPool[] = "tests/data/reports/TOURNIX.DAT";

class AllPicksTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    InstallResults(Results2023(), 2);
  }
  std::string Report() {
    // The keys must be queued first, because the report asks for its destination while it runs.
    console_.AddKeys(SendTo("OUT.TXT"));
    ReportAllPicks();
    EXPECT_TRUE(KeepRunning);
    EXPECT_FALSE(ReportOpen);
    EXPECT_FALSE(PicksFile.IsOpen());
    return ReadFileBytes("OUT.TXT");
  }
  ScriptedConsole console_;
};

size_t CountLines(const std::string& text) {
  size_t n = 0;
  // Stepping by 2 passes the whole line end, so two in a row count as two lines.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

TEST_F(AllPicksTest, EveryEntryAsItStandsByteForByte) {
  // Quotes kept, a 40-character player line, a pick of 19 characters, one of
  // 21 cut to 19, and a last entry cut off after five picks.
  WriteFileBytes("TOURNIX.DAT",
                 ReadFileBytes(SourcePath(kPool)) + CrLfLines({"Late Larry", "Purdue", "Memphis",
                                                               "Duke", "Tennessee", "Kentucky"}));
  EXPECT_EQ(Report(), ReadFileBytes(SourcePath("tests/data/reports/all_picks.txt")));
}

TEST_F(AllPicksTest, TwentyFiveLinesPerEntry) {
  const std::string pool = ReadFileBytes(SourcePath(kPool));  // six entries
  // The second player's name marks where the first entry ends.
  const std::string one_entry = pool.substr(0, pool.find("Chalk Charlie"));
  struct Case {
    const char* name;
    std::string file;
    size_t lines;
  };
  // An entry takes 25 lines: the player line and a blank, 8 + 4 + 2 + 1 + 1 + 1 rows of picks, a
  // blank after each of rounds 1 to 3, and three blanks at the end. Six entries make 150, and a
  // lone blank line counts as a whole second entry.
  const Case cases[] = {
      {"empty file", "", 0},
      // A piece with no entry hands the report an empty block.
      {"a Ctrl-Z first", "\x1a\xbf", 0},
      {"one entry", one_entry, 25},
      {"six entries", pool, 150},
      {"a blank line behind the last entry", one_entry + "\r\n", 50},
  };
  for (const Case& c : cases) {
    WriteFileBytes("TOURNIX.DAT", c.file);
    std::string report = Report();
    EXPECT_EQ(CountLines(report), c.lines) << c.name;
    // A report too short to hold a line end passes here; the line count has already covered it.
    EXPECT_EQ(report.size() >= 2 ? report.substr(report.size() - 2) : "\r\n", "\r\n") << c.name;
  }
  // The block of the blank line: an empty player line and 63 empty picks.
  std::string report = Report();
  // The file of the last case is still in place, so that case must stay last. The first block has
  // no line end before its stars, so the search finds the second one.
  std::string block = report.substr(report.find("\r\n*****") + 2);
  // Four picks of 19 columns fill a row of 76.
  const std::string blanks(76, ' ');
  std::vector<std::string> lines{"*************************   *************************", ""};
  for (int i = 0; i < 8; ++i) lines.push_back(blanks);
  lines.push_back("");
  for (int i = 0; i < 4; ++i) lines.push_back(blanks);
  lines.push_back("");
  // Round 3 has two full rows and round 4 one; the two picks of round 5 take 38 columns and the
  // last pick 19.
  lines.insert(lines.end(), {blanks, blanks, "", blanks, std::string(38, ' '), std::string(19, ' '),
                             "", "", ""});
  EXPECT_EQ(block, CrLfLines(lines));
}

TEST_F(AllPicksTest, MissingPicksFileIsReportedOnTheScreen) {
  // The old text must be gone afterwards, which shows that the report file is replaced even when
  // there are no picks to write.
  WriteFileBytes("OUT.TXT", "old report\r\n");
  EXPECT_EQ(Report(), "");
  std::string screen = ScriptedConsole::CurrentText();
  const std::string tail =
      "  Send report to: OUT.TXT\n\n\n  Unable to open file TOURNIX.DAT due to error 2";
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
}

TEST_F(AllPicksTest, DebugCountsEntriesFromZero) {
  CopyFromSource(kPool, "TOURNIX.DAT");
  Debug = true;
  Report();
  std::string screen = ScriptedConsole::CurrentText();
  EXPECT_NE(screen.find("\n  Writing picks for player #0 Pat Doe [145]\n"
                        "  Writing picks for player #1 Chalk Charlie\n"),
            std::string::npos);
  EXPECT_NE(screen.find("\n  Writing picks for player #5 Chalk Twin"), std::string::npos);
  // The debug lines belong on the screen and must not reach the report.
  EXPECT_EQ(ReadFileBytes("OUT.TXT").find("Writing"), std::string::npos);
}

// The report computed the plain way, entry by entry, line by line.
std::string PlainAllPicks(const std::string& picks_file) {
  const std::vector<std::string> lines = SplitLines(picks_file);
  const std::string stars(25, '*');
  std::string report;
  // An entry is 64 lines: the player and 63 picks (32 + 16 + 8 + 4 + 2 + 1).
  for (size_t at = 0; at < lines.size(); at += 64) {
    // Lines past the end of the file read as empty, which gives a cut-off entry its blank picks.
    auto line = [&](size_t i) { return at + i < lines.size() ? lines[at + i] : std::string(); };
    report += stars + "  " + line(0).substr(0, 255) + " " + stars + "\r\n\r\n";
    size_t i = 1;
    for (int r = 1; r <= kRounds; ++r) {
      for (int g = 1; g <= GamesInRound(r); ++g, ++i) {
        report += PadTeamName(line(i).substr(0, 19));
        // The second test ends the rows of rounds 5 and 6, which have fewer than four games.
        if (g % 4 == 0 || g == GamesInRound(r)) report += "\r\n";
      }
      if (r <= 3) report += "\r\n";
    }
    report += "\r\n\r\n\r\n";
  }
  return report;
}

TEST_F(AllPicksTest, LargeGeneratedPoolAsThePlainComputation) {
  // A last entry cut short: its missing picks are blank.
  std::string pool = GeneratedPool(Results2023(), 3000, 5);
  pool.resize(pool.size() - 300);
  WriteFileBytes("TOURNIX.DAT", pool);
  EXPECT_EQ(FirstDifference(Report(), PlainAllPicks(pool)), "");
}

TEST(PadTeamNameTest, FillsToNineteen) {
  EXPECT_EQ(PadTeamName(""), std::string(19, ' '));
  EXPECT_EQ(PadTeamName("Duke"), "Duke" + std::string(15, ' '));
  EXPECT_EQ(PadTeamName("Fairleigh Dickinson"), "Fairleigh Dickinson");
  // Padding never cuts: a name of 21 characters comes back whole, so callers shorten it first.
  EXPECT_EQ(PadTeamName("twenty-one characters"), "twenty-one characters");
}

}  // namespace

namespace {

// Cuts in the report (the player line to 255, a pick to 19) never split a
// UTF-8 character: they stop before it, and blanks keep the width.
TEST_F(AllPicksTest, CutsNeverSplitAUtf8Character) {
  // The two bytes of the é are the 255th and 256th, so the cut falls inside it and a blank takes
  // its place. The literal is split because "b" would otherwise be read as another hex digit of
  // the escape.
  std::vector<std::string> entry{std::string(254, 'a') + "\xC3\xA9" "b"};
  entry.push_back(std::string(18, 'x') + "\xC3\xA9");  // é across the cut at 19
  entry.push_back(std::string(17, 'y') + "\xC3\xA9" "z");  // é ends at 19
  for (int i = 3; i <= 63; ++i) entry.push_back("Purdue");
  WriteFileBytes("TOURNIX.DAT", CrLfLines(entry));
  const std::string report = Report();
  const std::string stars(25, '*');
  EXPECT_EQ(report.substr(0, report.find("\r\n")),
            stars + "  " + std::string(254, 'a') + " " + " " + stars);
  // The width is counted in bytes: 18 + 1 blank for the first pick and 17 + 2 for the second, so
  // the row is still 76 bytes long.
  const std::string first_row = report.substr(report.find("\r\n\r\n") + 4, 76);
  EXPECT_EQ(first_row, std::string(18, 'x') + " " + std::string(17, 'y') + "\xC3\xA9" +
                           PadTeamName("Purdue") + PadTeamName("Purdue"));
}

}  // namespace
