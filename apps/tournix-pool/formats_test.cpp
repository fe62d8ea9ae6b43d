/*
 * Tests the CSV and JSON writers and the parts around them: the quoting of fields and strings, the
 * output sink, the seeded draws and the progress line. Plain tests call those parts directly; the
 * sink is checked through a pipe and a pseudo-terminal, since it treats the two differently. The
 * writers are tested on a pool whose result files and entries the fixture puts in place, and they
 * write to a StringSink. CSV is compared as text but JSON is parsed first, so its spacing is not
 * fixed here.
 */
#include "apps/tournix-pool/formats.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/progress.h"
#include "apps/tournix-pool/seeded_random.h"
#include "platform/terminal_text.h"
#include "tests/pools.h"

namespace {

// A field needs quotes for a comma, a quote, CR or LF, and a quote inside is doubled. Spaces,
// brackets and UTF-8 letters need none.
TEST(PoolOutputTest, CsvFieldsQuotedOnlyWhereNeeded) {
  struct Case {
    const char* field;
    const char* csv;
  } cases[] = {
      {"Pat Doe [145]", "Pat Doe [145]"},
      {"", ""},
      {"Doe, Pat", "\"Doe, Pat\""},
      {"\"Quoted\" Quinn", "\"\"\"Quoted\"\" Quinn\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"cr\ronly", "\"cr\ronly\""},
      {"Zoë Łukasz", "Zoë Łukasz"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendCsvField(out, c.field);
    EXPECT_EQ(out, c.csv) << c.field;
  }
}

TEST(PoolOutputTest, JsonStringsKeepUtf8AndReplaceOtherBytes) {
  EXPECT_EQ(JsonString("Zoë \"Q\" \\ \t"), "\"Zoë \\\"Q\\\" \\\\ \\t\"");
  EXPECT_EQ(JsonString("caf\xe9"), "\"caf\xef\xbf\xbd\"");  // a Latin-1 byte
}

// What the sink puts out on `fd` for `writes`, read back from `read_fd`.
std::string SinkOutput(int fd, int read_fd, const std::vector<std::string>& writes) {
  {
    StandardOutputSink sink(fd);
    for (const std::string& w : writes) sink.Write(w);
    sink.Flush();
  }
  std::string out;
  char buffer[4096];
  // Nothing reads while the sink writes, so the text has to fit in the kernel's buffer. read_fd
  // must be non-blocking: the write end is still open, so the loop ends on the error of an empty
  // buffer and not on an end of file.
  for (;;) {
    const ssize_t n = read(read_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// A player line with escape sequences: raw into a file or a pipe, filtered
// line by line on a terminal as the console's screen filters it, even when a
// line comes in several writes.
TEST(PoolOutputTest, ATerminalGetsNoControlBytesAFileGetsEveryByte) {
  // The second line comes in two writes, and the last text has no line end but must come out all
  // the same.
  const std::vector<std::string> writes = {"Pat \x1b]0;owned\x07Doe\r\n", "\x1b[2J",
                                           "Lee\tKim\r\n{\n  \"a\": 1\n}\n", "end\x1b"};
  std::string raw;
  for (const std::string& w : writes) raw += w;

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  EXPECT_EQ(SinkOutput(pipe_fds[1], pipe_fds[0], writes), raw);
  close(pipe_fds[0]);
  close(pipe_fds[1]);

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw_mode;
  ASSERT_EQ(tcgetattr(slave, &raw_mode), 0);
  cfmakeraw(&raw_mode);  // the line end as written, not as the terminal expands it
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw_mode), 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  EXPECT_EQ(SinkOutput(slave, master, writes), PrintableText("Pat \x1b]0;owned\x07Doe") + "\r\n" +
                                                   PrintableText("\x1b[2JLee\tKim") + "\r\n{\n" +
                                                   "  \"a\": 1\n}\n" + PrintableText("end\x1b"));
  // Fixes what PrintableText itself gives, since the expectation above is built with it: ESC and
  // the tab each become '?'.
  EXPECT_EQ(PrintableText("\x1b[2JLee\tKim"), "?[2JLee?Kim");
  close(slave);
  close(master);
}

TEST(PoolOutputTest, SeededDrawsDependOnTheSeedAlone) {
  SeededRandom a(42), b(42), c(43);
  std::vector<int> da, db, dc;
  for (int i = 0; i < 50; ++i) {
    da.push_back(a.Below(7));
    db.push_back(b.Below(7));
    dc.push_back(c.Below(7));
  }
  EXPECT_EQ(da, db);
  EXPECT_NE(da, dc);
  for (int x : da) EXPECT_TRUE(x >= 0 && x < 7);
  // The first draws of seed 1 stay what they are on every machine.
  SeededRandom one(1);
  // An exact value catches a changed generator, which the comparisons above would let through.
  EXPECT_EQ(one.Next(), 0x910a2dec89025cc1ull);
}

class PoolFormatsTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    WriteWeights({1, 2, 3, 4, 5, 6});
    CopyFromSource("tests/data/reports/TOURNIX.DAT", "TOURNIX.DAT");
  }
  // Scores the entries with rounds 1 to through played. The later rounds are blanked in the
  // bracket to match the installed files: through = 2 clears rounds 3 to 6. The weights start with
  // a 0 because rounds count from 1.
  StandingsDetail Detail(int through) {
    InstallResults(Results2023(), through);
    Bracket results = Results2023();
    for (int r = through + 1; r <= kRounds; ++r) results[r] = {};
    return ScorePicksFileInDetail("", Scorer(results, through, RoundWeights{0, 1, 2, 3, 4, 5, 6}),
                                  true);
  }
};

// The CSV rows are the report's lines in its order, with the whole player
// line, the rank of the report's groups and the points of each round.
TEST_F(PoolFormatsTest, StandingsCsvAndJsonFollowTheReport) {
  const StandingsDetail detail = Detail(2);
  StringSink csv;
  WriteStandingsCsv(detail, StandingRanks(detail.pass.standings), false, csv);
  // In the first row 32 games at 1 point and 16 at 2 give 32 + 32 = 64; rounds 3 to 6 can still
  // add 8*3 + 4*4 + 2*5 + 1*6 = 56, which makes 120. Ties share a rank and the next rank skips
  // them: 1, 1, 3, 3, 3, 6.
  EXPECT_EQ(csv.text,
            "rank,name,score,max_possible,round1,round2,round3,round4,round5,round6,winner\r\n"
            "1,Pat Doe [145],64,120,32,32,0,0,0,0,false\r\n"
            "1,Alexandra Bartholomew-Fitzgerald III Esq,64,120,32,32,0,0,0,0,false\r\n"
            "3,Chalk Charlie,37,59,25,12,0,0,0,0,false\r\n"
            "3,\"\"\"Quoted Quinn\"\"\",37,59,25,12,0,0,0,0,false\r\n"
            "3,Chalk Twin,37,59,25,12,0,0,0,0,false\r\n"
            "6,Underdog Una,11,23,7,4,0,0,0,0,false\r\n");
  StringSink json;
  WriteStandingsJson(detail, StandingRanks(detail.pass.standings), 2, 48, std::nullopt, false,
                     json);
  const nlohmann::json doc = nlohmann::json::parse(json.text);
  EXPECT_EQ(doc["through_round"], 2);
  EXPECT_EQ(doc["decided_games"], 48);
  EXPECT_EQ(doc["standings"][0]["winner"], false);
  EXPECT_EQ(doc["players"], 6);
  EXPECT_TRUE(doc["final_points"].is_null());
  ASSERT_EQ(doc["standings"].size(), 6u);
  const nlohmann::json& first = doc["standings"][0];
  EXPECT_EQ(first["rank"], 1);
  EXPECT_EQ(first["name"], "Pat Doe [145]");
  EXPECT_EQ(first["score"], 64);
  EXPECT_EQ(first["max_possible"], 120);
  EXPECT_EQ(first["still_possible"], 56);
  EXPECT_EQ(first["round_points"], nlohmann::json::array({32, 32, 0, 0, 0, 0}));
  EXPECT_EQ(first["tiebreaker"], 145);
  EXPECT_EQ(doc["standings"][3]["name"], "\"Quoted Quinn\"");
  EXPECT_TRUE(doc["standings"][3]["tiebreaker"].is_null());
}

TEST_F(PoolFormatsTest, GamesData) {
  InstallResults(Results2023(), 1);
  Bracket results = Results2023();
  for (int r = 2; r <= kRounds; ++r) results[r] = {};
  // Two games of round 2 recorded beyond ROUND1.DAT, in the order they ended.
  WriteFileBytes("GAMES.DAT", "2.16 UCLA\r\n2.1 Florida Atlantic\r\n");
  const DecidedResults decided = ReadDecidedResults("");
  StringSink csv;
  WriteGamesCsv(decided, csv);
  const std::vector<std::string> rows = SplitLines(csv.text);
  // The header, the 32 games of round 1 and the 2 from GAMES.DAT.
  ASSERT_EQ(rows.size(), 35u);
  EXPECT_EQ(rows[0], "round,game,winner,loser");
  EXPECT_EQ(rows[1], "1,1,Fairleigh Dickinson,Purdue");
  // Game 2.1 comes before 2.16 although it was recorded second. Its loser is not in GAMES.DAT: it
  // is the winner of game 1.1.
  EXPECT_EQ(rows[33], "2,1,Florida Atlantic,Fairleigh Dickinson");
  EXPECT_EQ(rows[34], "2,16,UCLA,Northwestern");
  // A name with a comma or a quote is one quoted field, the winner's as the loser's.
  DecidedResults odd = decided;
  odd.results[0][1] = "Purdue, IN";
  // The winner of game 1.1 must equal one of its two teams in round 0 for the other to be the
  // loser, so both places change together.
  odd.results[0][2] = odd.results[1][1] = "\"FDU\" Knights";
  StringSink odd_csv;
  WriteGamesCsv(odd, odd_csv);
  EXPECT_EQ(SplitLines(odd_csv.text)[1], "1,1,\"\"\"FDU\"\" Knights\",\"Purdue, IN\"");
  StringSink json;
  WriteGamesJson(decided, json);
  const nlohmann::json doc = nlohmann::json::parse(json.text);
  EXPECT_EQ(doc["through_round"], 1);
  EXPECT_EQ(doc["decided_games"], 34);
  EXPECT_EQ(doc["games"].size(), 34u);
  // The array counts from 0: index 31 is game 1.32 and index 33 is game 2.16.
  EXPECT_EQ(doc["games"][31]["loser"], "UNC Asheville");
  EXPECT_EQ(doc["games"][31]["winner"], results[1][32].str());
  EXPECT_EQ(doc["games"][33]["winner"], "UCLA");
}

}  // namespace

namespace {

TEST(PoolProgressTest, DoneRateAndTimeLeft) {
  EXPECT_EQ(Progress::Line(50, 100, 500, 2.0),
            "[###############...............]  50%  500 entries  250/s  0:02 left");
  EXPECT_EQ(Progress::Line(100, 100, 1000000, 90.0),
            "[##############################] 100%  1000000 entries  11111/s  0:00 left");
  // One part of 4 is done after 30 s: 30 * 1/4 = 7.5 is cut to 7 marks, 10 entries in 30 s show as
  // 0/s, and the 3 parts left at 30 s each take 1:30.
  EXPECT_EQ(Progress::Line(1, 4, 10, 30.0),
            "[#######.......................]  25%  10 entries  0/s  1:30 left");
}

}  // namespace
