/*
 * Runs option P on hand-made, stored and generated pools and compares the report it leaves in
 * OUT.TXT. Brackets are played out from a field, turned into 64-line entries and written to
 * TOURNIX.DAT, with results and weights put in place beside them. A scripted console answers the
 * question about the destination, so its keys have to be queued before the option runs. A second,
 * plainer computation of the standings supplies the expected text for the large pools. Fatal
 * errors and the debug trace are judged by the screen text instead.
 */
#include "entries/entries.h"
#include "platform/directory.h"
#include "platform/text.h"
#include "scoring/scoring.h"
#include "tests/pools.h"

namespace {

using Lines = std::vector<std::string>;

// The field is taken by value, so one field can be played out several ways. The callback gets
// round and game and returns true when the first team of that game wins.
Bracket Played(Bracket field, const std::function<bool(int, int)>& first_wins) {
  PlayOut(field, first_wins);
  return field;
}
bool FirstWins(int, int) { return true; }
bool SecondWins(int, int) { return false; }

// The entry's 64 lines with its last `wrong` picks replaced by a team that
// is not in the field.
Lines WithWrongTail(Lines entry, int wrong) {
  for (int i = 0; i < wrong; ++i) entry[entry.size() - 1 - i] = "Nobody";
  return entry;
}

// Line number of the pick of game g of round r in an entry (0 is the player).
int PickLine(int r, int g) {
  int line = 0;
  for (int k = 1; k < r; ++k) line += GamesInRound(k);
  return line + g;
}

// Fixture whose Report() runs the whole option and also checks that it ended without a fatal error
// and left neither the report nor the picks file open.
class StandingsTest : public PoolTest {
 protected:
  // Option P with the report sent to OUT.TXT; the report's lines.
  Lines Report() {
    // The destination is asked for while the option runs, after the scoring, so the answer must
    // already be waiting.
    console_.AddKeys(SendTo("OUT.TXT"));
    ReportPoolResults();
    EXPECT_TRUE(KeepRunning);
    EXPECT_FALSE(ReportOpen);
    EXPECT_FALSE(PicksFile.IsOpen());
    std::string bytes = ReadFileBytes("OUT.TXT");
    Lines lines;
    // The split relies on CR LF behind every line, the last one included. An empty file gives no
    // lines at all.
    for (size_t start = 0; start < bytes.size();) {
      size_t end = bytes.find("\r\n", start);
      lines.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  ScriptedConsole console_;
};

TEST_F(StandingsTest, ScoringRuleOnHandMadePools) {
  const Bracket field = NumberedField();
  const Bracket chalk = Played(field, FirstWins);
  const Bracket underdog = Played(field, SecondWins);
  // T2 beats T1 in round 1; every other game goes to its first team.
  const Bracket t1_lost = Played(field, [](int r, int g) { return !(r == 1 && g == 1); });
  // A chalk bracket that has T2 winning everything it plays.
  Bracket t2_all_the_way = chalk;
  // Game 1 is T1's place in every round, so replacing the pick there sends T2 along T1's whole
  // path.
  for (int r = 1; r <= kRounds; ++r) t2_all_the_way[r][1] = "T2";
  // Chalk with T2 over T1 in round 1 and T6 (out) in round 2, game 2.
  Lines chalk_other_way = EntryLines("Bo", chalk);
  // Against t1_lost with weights of one, the right T2 pick gains a point in round 1 and the T6
  // pick loses one in round 2. The total equals that of plain chalk: 32 + 14 + 7 + 3 + 1 = 57
  // against 31 + 15 + 7 + 3 + 1 = 57.
  chalk_other_way[PickLine(1, 1)] = "T2";
  chalk_other_way[PickLine(2, 2)] = "T6";
  Lines chalk_other_way_2 = chalk_other_way;
  // The same picks under another name, to be placed behind Ann in the file. The report must then
  // read Bo, Ann, Bo 2, which a sort that used Score to break ties would not give.
  chalk_other_way_2[0] = "Bo 2";
  // A field with an empty team name in slot 64, which wins its first game.
  Bracket empty_named = field;
  // Slot 64 plays in game 32 of round 1, the one game that the next line gives to its second team.
  empty_named[0][64] = "";
  const Bracket empty_won = Played(empty_named, [](int r, int g) { return !(r == 1 && g == 32); });
  Bracket empty_all_the_way = Played(empty_named, FirstWins);
  // The last game of each round is the one slot 64 leads to: games 32, 16, 8, 4, 2 and 1.
  for (int r = 1; r <= kRounds; ++r) empty_all_the_way[r][GamesInRound(r)] = "";
  // Chalk picks for rounds 1 and 2, empty lines for the rest.
  Lines empty_late = EntryLines("Lee", chalk);
  // No team in the chalk field has an empty name, so these picks match nothing. Only rounds 1 and
  // 2 count: 32 * 1 + 16 * 2 = 64.
  for (int r = 3; r <= kRounds; ++r)
    for (int g = 1; g <= GamesInRound(r); ++g) empty_late[PickLine(r, g)] = "";
  // Two field teams with the same name: a pick of it is still possible twice.
  Bracket twins = field;
  // Slots 1 and 3 win their first games, so chalk picks the name twice in round 1 and once in each
  // later round. Each such pick counts for both slots: (32 + 2) * 1 in round 1, (16 + 1) * 2 in
  // round 2, and so on down to (1 + 1) * 6 in the final.
  twins[0][1] = twins[0][3] = "Twin";
  Lines quoted = EntryLines("\"Quoted\"", chalk);
  for (size_t i = 1; i < quoted.size(); ++i) quoted[i] = "\"" + quoted[i] + "\"";

  // One pool and the exact report expected for it. `through` is the number of decided rounds, and
  // the results bracket may be filled in beyond it. weights[r - 1] belongs to round r.
  struct Case {
    const char* name;
    Bracket results;
    int through;
    std::vector<int> weights;
    std::vector<Lines> entries;
    Lines report;
  };
  // A full bracket has 32, 16, 8, 4, 2 and 1 picks, so weights 1 to 6 give 32 + 32 + 24 + 16 + 10
  // + 6 = 120 and weights of one give 63. The extreme weights show that totals need more than 16
  // bits: 63 * 32767 = 2064321, and after round 3 the score is 56 * -32768 = -1835008.
  const Case cases[] = {
      {"before round 1, 1 to 6: 120 for every full bracket, in file order",
       field,
       0,
       {1, 2, 3, 4, 5, 6},
       {EntryLines("Ann", chalk), EntryLines("Bob", underdog), EntryLines("Cy", t1_lost)},
       {"  There are 3 players.", "", "", "After round 0 with 120 possible points (0 so far) Ann",
        "After round 0 with 120 possible points (0 so far) Bob",
        "After round 0 with 120 possible points (0 so far) Cy"}},
      {"before round 1, all ones: 63",
       field,
       0,
       {1, 1, 1, 1, 1, 1},
       {EntryLines("Ann", chalk)},
       {"  There are 1 players.", "", "", "After round 0 with 63 possible points (0 so far) Ann"}},
      {"a team that lost earns nothing later",
       t1_lost,
       1,
       {1, 2, 3, 4, 5, 6},
       {EntryLines("Ann", chalk), EntryLines("Bob", underdog), EntryLines("Dee", t2_all_the_way)},
       // Ann: 31 so far; T1 is out, so 15*2 + 7*3 + 3*4 + 1*5 + 0*6 = 68 still possible.
       {"  There are 3 players.", "", "", "After round 1 with 120 possible points (32 so far) Dee",
        "", "After round 1 with 99 possible points (31 so far) Ann", "",
        "After round 1 with 1 possible points (1 so far) Bob"}},
      {"equal MaxPossible in file order whatever the Score",
       t1_lost,
       1,
       {1, 1, 1, 1, 1, 1},
       {chalk_other_way, EntryLines("Ann", chalk), chalk_other_way_2},
       {"  There are 3 players.", "", "", "After round 1 with 57 possible points (32 so far) Bo",
        "After round 1 with 57 possible points (31 so far) Ann",
        "After round 1 with 57 possible points (32 so far) Bo 2"}},
      {"after round 6 the same number twice",
       chalk,
       6,
       {1, 2, 3, 4, 5, 6},
       {EntryLines("Ann", chalk), EntryLines("Eve", underdog)},
       {"  There are 2 players.", "", "", "After round 6 with 120 possible points (120 so far) Ann",
        "", "After round 6 with 0 possible points (0 so far) Eve"}},
      {"50, 50 and 30",
       chalk,
       6,
       {1, 1, 1, 1, 1, 1},
       {WithWrongTail(EntryLines("Fifty A", chalk), 13),
        WithWrongTail(EntryLines("Thirty", chalk), 33),
        WithWrongTail(EntryLines("Fifty B", chalk), 13)},
       {"  There are 3 players.", "", "",
        "After round 6 with 50 possible points (50 so far) Fifty A",
        "After round 6 with 50 possible points (50 so far) Fifty B", "",
        "After round 6 with 30 possible points (30 so far) Thirty"}},
      {"highest MaxPossible 0: no blank line before it",
       chalk,
       6,
       {0, 0, 0, 0, 0, 0},
       {EntryLines("Ann", chalk), EntryLines("Bob", chalk)},
       {"  There are 2 players.", "", "After round 6 with 0 possible points (0 so far) Ann",
        "After round 6 with 0 possible points (0 so far) Bob"}},
      {"largest weights",
       field,
       0,
       {32767, 32767, 32767, 32767, 32767, 32767},
       {EntryLines("Ann", chalk)},
       {"  There are 1 players.", "", "",
        "After round 0 with 2064321 possible points (0 so far) Ann"}},
      {"smallest weights",
       chalk,
       3,
       {-32768, -32768, -32768, -32768, -32768, -32768},
       {EntryLines("Ann", chalk)},
       {"  There are 1 players.", "", "",
        "After round 3 with -2064384 possible points (-1835008 so far) Ann"}},
      {"empty picks of undecided rounds earn nothing",
       chalk,
       2,
       {1, 2, 3, 4, 5, 6},
       {empty_late},
       {"  There are 1 players.", "", "", "After round 2 with 64 possible points (64 so far) Lee"}},
      {"an empty team name scores only in decided rounds",
       empty_won,
       1,
       {1, 2, 3, 4, 5, 6},
       {EntryLines("Em", empty_all_the_way)},
       {"  There are 1 players.", "", "", "After round 1 with 120 possible points (32 so far) Em"}},
      {"every slot of a team counts",
       twins,
       0,
       {1, 2, 3, 4, 5, 6},
       {EntryLines("Ann", Played(twins, FirstWins))},
       // Twin stands twice in the field: 34 + 34 + 27 + 20 + 15 + 12.
       {"  There are 1 players.", "", "", "After round 0 with 142 possible points (0 so far) Ann"}},
      {"negative totals: below zero, in order, each its own group",
       chalk,
       2,
       {-1, -2, 0, 0, 0, 1},
       {EntryLines("Ann", chalk), EntryLines("Bob", underdog), EntryLines("Cy", t1_lost)},
       // Ann: -32 - 32 so far, and T1 still in for 1; Cy: -31 - 30, T2 out.
       {"  There are 3 players.", "", "After round 2 with 0 possible points (0 so far) Bob", "",
        "After round 2 with -61 possible points (-61 so far) Cy", "",
        "After round 2 with -63 possible points (-64 so far) Ann"}},
      {"quoted picks score in decided and undecided rounds",
       chalk,
       2,
       {1, 2, 3, 4, 5, 6},
       {quoted},
       {"  There are 1 players.", "", "",
        "After round 2 with 120 possible points (64 so far) Quoted"}},
      {"quotes and long player lines",
       field,
       0,
       {1, 1, 1, 1, 1, 1},
       {quoted, EntryLines("\"" + std::string(38, 'q') + "\"", chalk),
        EntryLines(std::string(32, 'x') + "12345678", chalk)},
       {"  There are 3 players.", "", "", "After round 0 with 63 possible points (0 so far) Quoted",
        "After round 0 with 63 possible points (0 so far) " + std::string(31, 'q'),
        "After round 0 with 63 possible points (0 so far) " + std::string(32, 'x')}},
  };
  for (const Case& c : cases) {
    // Results, weights and KeepRunning are global and would carry over from the case before, so
    // the reset comes ahead of the setup.
    ResetProgramState();
    InstallResults(c.results, c.through);
    WriteWeights(c.weights);
    WritePicksFile(c.entries);
    EXPECT_EQ(Report(), c.report) << c.name;
  }
}

TEST_F(StandingsTest, ReportsOfThe2023PoolByteForByte) {
  CopyFromSource("tests/data/reports/TOURNIX.DAT", "TOURNIX.DAT");
  WriteWeights({1, 2, 3, 4, 5, 6});
  // The round number also picks the stored report, standings_round2.txt or standings_round6.txt.
  // The raw bytes are compared, so line ends and blank lines count too.
  for (int through : {2, 6}) {
    ResetProgramState();
    InstallResults(Results2023(), through);
    Report();
    EXPECT_EQ(
        ReadFileBytes("OUT.TXT"),
        ReadFileBytes(SourcePath("tests/data/reports/standings_round" + IntText(through) + ".txt")))
        << through;
  }
}

TEST_F(StandingsTest, ThreeHundredPlayers) {
  InstallResults(NumberedField(), 0);
  WriteWeights({1, 2, 3, 4, 5, 6});
  std::vector<Lines> entries;
  // All 300 entries are equal at 120, so they form one group: a single blank line stands before
  // the first player and the order is that of the file.
  Lines expected{"  There are 300 players.", "", ""};
  const Bracket chalk = Played(NumberedField(), FirstWins);
  for (int i = 1; i <= 300; ++i) {
    entries.push_back(EntryLines("Player " + IntText(i), chalk));
    expected.push_back("After round 0 with 120 possible points (0 so far) Player " + IntText(i));
  }
  WritePicksFile(entries);
  EXPECT_EQ(Report(), expected);
}

// The standings report computed the plain way: every line split out, each
// pick compared with Results, and with every slot of the teams still in.
std::string PlainStandings(const std::string& picks_file, const std::vector<int>& weights) {
  const std::vector<std::string> lines = SplitLines(picks_file);
  // Results and the number of decided rounds come from the globals, so the pool under test must
  // still be installed when this is called.
  const int k = ResultsThroughRound;
  struct Row {
    std::string name;
    long score = 0, max = 0;
  };
  std::vector<Row> rows;
  // An entry is one name line and 63 picks. Lines left over at the end that do not fill a block of
  // 64 are ignored.
  for (size_t at = 0; at + 64 <= lines.size(); at += 64) {
    Row row;
    // The line is cut to 32 characters before the quotes come off. A quote followed by 38 letters
    // therefore keeps only 31 of them, since the opening quote uses up one place.
    row.name = std::string(StripQuotes(lines[at].substr(0, 32)));
    long still = 0;
    // Runs on through all rounds without being reset, because the picks of an entry follow each
    // other in round order.
    size_t i = at + 1;
    for (int r = 1; r <= kRounds; ++r) {
      for (int g = 1; g <= GamesInRound(r); ++g, ++i) {
        const std::string pick(StripQuotes(lines[i].substr(0, 19)));
        if (r <= k && pick == Results[r][g].str()) row.score += weights[r - 1];
        // The slots of round k hold the teams still in, and round 0 is the field itself with 64
        // slots. For decided rounds the condition ends the loop at once. There is no break after a
        // match, so a name that stands in two slots earns the weight twice.
        for (int s = 1; r > k && s <= GamesInRound(k); ++s) {
          if (Results[k][s].str() == pick) still += weights[r - 1];
        }
      }
    }
    // With negative weights the maximum can be lower than the score: at -32768 for each round,
    // chalk after round 3 has -1835008 so far and -2064384 in the end.
    row.max = row.score + still;
    rows.push_back(row);
  }
  // The sort has to be stable, since players with the same maximum are listed in file order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.max > b.max; });
  std::string report = "  There are " + std::to_string(rows.size()) + " players.\r\n\r\n";
  // A blank line goes before each change of the maximum, and the comparison starts from 0. A first
  // group at 0 therefore gets no blank line of its own, while one at 120 or at -61 does.
  long previous = 0;
  for (const Row& row : rows) {
    if (row.max != previous) report += "\r\n";
    report += "After round " + std::to_string(k) + " with " + std::to_string(row.max) +
              " possible points (" + std::to_string(row.score) + " so far) " + row.name + "\r\n";
    previous = row.max;
  }
  return report;
}

TEST_F(StandingsTest, LargeGeneratedPoolAsThePlainComputation) {
  // Also a field with one name twice: the 64th team takes the first's name
  // wherever it stands.
  Bracket twins = Results2023();
  // These must be copies. The loop reaches slot 64 while still in round 0 and overwrites it, and
  // the later rounds have to be compared with the old name.
  const TeamName first = twins[0][1], last = twins[0][64];
  for (int r = 0; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      if (twins[r][g] == last) twins[r][g] = first;
    }
  }
  // Every round of results once with each field, and among the weights
  // some that make MaxPossible negative for some entries, and the largest.
  const std::vector<int> weights[] = {
      {1, 2, 3, 4, 5, 6}, {3, -1, 7, 0, 2, 10}, {-3, 0, 0, 0, 0, 100}, {32767, 1, 1, 1, 1, -32768}};
  // Counts on across both fields. With five stages and four sets of weights, each stage meets a
  // different set the second time: stage 0 uses the first set, then the second.
  int run = 0;
  for (const Bracket& results : {Results2023(), twins}) {
    // Generated once for each field from its own results, then scored at all five stages.
    const std::string pool = GeneratedPool(results, 3000, 11);
    for (int through : {0, 1, 2, 5, 6}) {
      const std::vector<int>& w = weights[run++ % 4];
      ResetProgramState();
      InstallResults(results, through);
      WriteWeights(w);
      WriteFileBytes("TOURNIX.DAT", pool);
      Report();
      // PlainStandings reads the installed results, so it must run before the next reset. An empty
      // string means that the two reports agree.
      EXPECT_EQ(FirstDifference(ReadFileBytes("OUT.TXT"), PlainStandings(pool, w)), "")
          << "through " << through << ", weights " << w[0] << ", twins "
          << (results[0][64] == first);
    }
  }
}

// A picks file of no bytes is not a fatal error: the option still asks for a destination and then
// has no line to write.
TEST_F(StandingsTest, EmptyPicksFileAsksForTheDestinationAndWritesNothing) {
  InstallResults(NumberedField(), 0);
  WriteWeights({1, 2, 3, 4, 5, 6});
  WriteFileBytes("TOURNIX.DAT", "");
  // Old text in the file makes the check count: OUT.TXT must end up empty, not merely be left as
  // it was.
  WriteFileBytes("OUT.TXT", "old");
  EXPECT_EQ(Report(), Lines{});
  EXPECT_EQ(console_.RowAt(0, 6), "  Send report to:");
}

TEST_F(StandingsTest, FatalErrorsAskForNoDestination) {
  const Bracket chalk = Played(NumberedField(), FirstWins);
  const std::string ann = CrLfLines(EntryLines("Ann", chalk));
  const std::string bob = CrLfLines(EntryLines("Bob", chalk));
  const std::string weights = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
  struct Case {
    const char* name;
    const char* weights_file;  // null: none
    const char* picks_file;    // null: none
    int bells;
    std::string screen;
  };
  // The last line is T1 with CR LF, four bytes, so Bob keeps his name and 62 picks.
  const std::string short_bob = bob.substr(0, bob.size() - 4);  // no last pick line
  // The weights are loaded before the picks file is opened, so the first two cases stop there and
  // the empty picks file plays no part. Only the missing weights file rings the bell.
  const Case cases[] = {
      {"no weights", nullptr, "", 1,
       "  Unable to open the file containing round weights.\n"
       "  You must go through the weights option before using this option."},
      {"five weights", "1\r\n2\r\n3\r\n4\r\n5\r\n", "", 0,
       "  Did not find enough weights in the weights file.\n"
       "  This indicates a fatal error in your WEIGHTS.DAT file"},
      {"no picks file", weights.c_str(), nullptr, 0,
       "  Not able to open file containing picks.\n"
       "  You must enter at least one entry before using this option."},
  };
  // The single empty line in the second case starts an entry with an empty name. The message then
  // ends in a blank, which the screen text does not show.
  const std::string picks_cases[][2] = {
      {ann + short_bob,
       "  Did not find enough picks for player Bob\n"
       "  This indicates a fatal error in your TOURNIX.DAT file"},
      {ann + "\r\n",
       "  Did not find enough picks for player\n"
       "  This indicates a fatal error in your TOURNIX.DAT file"},
  };
  // Calls the option directly, because Report() queues keys and expects success. The console lives
  // through all cases, so key reads and bells are measured as differences from the counts taken
  // before the run.
  auto run = [&](const std::string& name, int bells, const std::string& screen) {
    size_t keys = console_.Snapshots().size();
    int rung = console_.Bells();
    ReportPoolResults();
    EXPECT_FALSE(KeepRunning) << name;
    EXPECT_EQ(console_.Snapshots().size(), keys) << name << ": no key is read";
    EXPECT_EQ(console_.Bells() - rung, bells) << name;
    EXPECT_EQ(ScriptedConsole::CurrentText(), screen) << name;
    EXPECT_FALSE(ReportOpen);
    EXPECT_FALSE(PicksFile.IsOpen());
    // OpenReport is skipped once KeepRunning is false, so no destination file may appear.
    EXPECT_FALSE(FileExists("OUT.TXT"));
  };
  for (const Case& c : cases) {
    ResetProgramState();
    InstallResults(NumberedField(), 0);
    // Files of the case before would otherwise stay in place, and a null pointer in the table has
    // to mean that there is no file.
    std::remove("WEIGHTS.DAT");
    std::remove("TOURNIX.DAT");
    if (c.weights_file) WriteFileBytes("WEIGHTS.DAT", c.weights_file);
    if (c.picks_file) WriteFileBytes("TOURNIX.DAT", c.picks_file);
    run(c.name, c.bells, c.screen);
  }
  for (const auto& [picks, screen] : picks_cases) {
    ResetProgramState();
    InstallResults(NumberedField(), 0);
    WriteFileBytes("WEIGHTS.DAT", weights);
    WriteFileBytes("TOURNIX.DAT", picks);
    // These cases have no name, so the expected screen text also labels a failure.
    run(screen, 0, screen);
  }
}

// The debug mode only adds its trace: the scores are those of a normal
// pass, blank and quoted picks of undecided rounds included.
TEST_F(StandingsTest, ADebugPassScoresAsANormalPass) {
  const Bracket chalk = Played(NumberedField(), FirstWins);
  Lines blank_late = EntryLines("Blank", chalk);
  for (size_t line = PickLine(3, 1); line < blank_late.size(); ++line) blank_late[line] = "";
  Lines quoted = EntryLines("Quoted", Played(NumberedField(), SecondWins));
  for (size_t i = 1; i < quoted.size(); ++i) quoted[i] = "\"" + quoted[i] + "\"";
  for (int through : {0, 2, 5}) {
    ResetProgramState();
    InstallResults(chalk, through);
    WriteWeights({1, 2, 3, 4, 5, 6});
    WritePicksFile({EntryLines("Ann", chalk), blank_late, quoted});
    const Lines normal = Report();
    // The trace goes to the screen and the report to OUT.TXT, so the two reports can be compared
    // directly. Debug is set after the normal run, and the reset at the top of the loop comes
    // before the next one.
    Debug = true;
    EXPECT_EQ(Report(), normal) << through;
  }
}

// PlayerCount and the report are the same each time option P runs.
TEST_F(StandingsTest, OptionPTwiceInOneRunReportsTheSameCount) {
  const Bracket chalk = Played(NumberedField(), FirstWins);
  InstallResults(chalk, 2);
  WriteWeights({1, 2, 3, 4, 5, 6});
  WritePicksFile({EntryLines("Ann", chalk), EntryLines("Bob", chalk)});
  const Lines first = Report();
  // ScoreAllEntries assigns the count from the pass and does not add to it, so a second run must
  // give 2 again and not 4.
  EXPECT_EQ(PlayerCount, 2);
  EXPECT_EQ(first.at(0), "  There are 2 players.");
  EXPECT_EQ(Report(), first);
  EXPECT_EQ(PlayerCount, 2);
}

TEST_F(StandingsTest, DebugTraceOfTheScoringPass) {
  const Bracket results = Played(NumberedField(), FirstWins);
  // With five rounds decided only the final is open, so one pick line is traced for each player.
  // Bob's T64 lost in round 1 and is traced all the same: the line shows the pick, not whether it
  // can still score.
  InstallResults(results, 5);
  WriteWeights({1, 2, 3, 4, 5, 6});
  WritePicksFile(
      {EntryLines("Ann", results), EntryLines("Bob", Played(NumberedField(), SecondWins))});
  Debug = true;
  // Only the scoring step runs, so no destination is asked for and the screen holds nothing but
  // the trace.
  ScoreAllEntries();
  EXPECT_TRUE(KeepRunning);
  EXPECT_EQ(PlayerCount, 2);
  EXPECT_EQ(ScriptedConsole::CurrentText(),
            "  Processing entries for Ann\n"
            "Ann 6 T1\n"
            "  Player number 1: Ann\n"
            "  Processing entries for Bob\n"
            "Bob 6 T64\n"
            "  Player number 2: Bob");
}

}  // namespace
