#include "apps/tournix-pool/formats.h"

#include <nlohmann/json.hpp>

#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/progress.h"
#include "apps/tournix-pool/seeded_random.h"
#include "tests/pools.h"

namespace {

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
  EXPECT_EQ(one.Next(), 0x910a2dec89025cc1ull);
}

class PoolFormatsTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    WriteWeights({1, 2, 3, 4, 5, 6});
    CopyFromSource("tests/data/reports/TOURNIX.DAT", "TOURNIX.DAT");
  }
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
  WriteStandingsCsv(detail, ReportRanks(detail, std::nullopt), false, csv);
  EXPECT_EQ(csv.text,
            "rank,name,score,max_possible,round1,round2,round3,round4,round5,round6,winner\r\n"
            "1,Pat Doe [145],64,120,32,32,0,0,0,0,false\r\n"
            "1,Alexandra Bartholomew-Fitzgerald III Esq,64,120,32,32,0,0,0,0,false\r\n"
            "3,Chalk Charlie,37,59,25,12,0,0,0,0,false\r\n"
            "3,\"\"\"Quoted Quinn\"\"\",37,59,25,12,0,0,0,0,false\r\n"
            "3,Chalk Twin,37,59,25,12,0,0,0,0,false\r\n"
            "6,Underdog Una,11,23,7,4,0,0,0,0,false\r\n");
  StringSink json;
  WriteStandingsJson(detail, ReportRanks(detail, std::nullopt), 2, 48, std::nullopt, false, json);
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

TEST_F(PoolFormatsTest, RanksWithTheFinalPoints) {
  StandingsDetail detail = Detail(6);
  // Only Pat Doe has a tiebreaker: it ranks alone above its ties.
  const std::vector<int64_t> plain = ReportRanks(detail, std::nullopt);
  const std::vector<int64_t> final = ReportRanks(detail, 150);
  ASSERT_EQ(plain.size(), final.size());
  for (size_t n = 1; n < plain.size(); ++n) {
    EXPECT_LE(final[n - 1], final[n]);
    EXPECT_GE(final[n], plain[n]);  // ties are only ever broken
  }
}

TEST_F(PoolFormatsTest, GamesAndPicksData) {
  InstallResults(Results2023(), 1);
  Bracket results = Results2023();
  for (int r = 2; r <= kRounds; ++r) results[r] = {};
  StringSink csv;
  WriteGamesCsv(results, 1, csv);
  const std::vector<std::string> rows = SplitLines(csv.text);
  ASSERT_EQ(rows.size(), 33u);
  EXPECT_EQ(rows[0], "round,game,winner,loser");
  EXPECT_EQ(rows[1], "1,1,Fairleigh Dickinson,Purdue");
  StringSink json;
  WriteGamesJson(results, 1, json);
  const nlohmann::json doc = nlohmann::json::parse(json.text);
  EXPECT_EQ(doc["games"].size(), 32u);
  EXPECT_EQ(doc["games"][31]["loser"], "UNC Asheville");
  EXPECT_EQ(doc["games"][31]["winner"], results[1][32].str());

  struct Case {
    int round, game;
    const char* line;
    const char* status;
  } cases[] = {
      {1, 1, "Fairleigh Dickinson", "right"},
      {1, 2, "\"Florida Atlantic\"", "right"},             // quotes stripped
      {1, 1, "\"Fairleigh Dickinson\"", "wrong"},          // cut to 19 before they go
      {1, 1, "Fairleigh Dickinson!!", "right"},            // cut to 19
      {1, 1, "fairleigh dickinson", "wrong"},              // letter case counts
      {1, 1, "Purdue", "wrong"},
      {2, 1, "Fairleigh Dickinson", "open"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(PickStatus(results, 1, c.round, c.game, c.line), c.status) << c.line;
}

}  // namespace

namespace {

TEST(PoolProgressTest, DoneRateAndTimeLeft) {
  EXPECT_EQ(Progress::Line(50, 100, 500, 2.0),
            "[###############...............]  50%  500 entries  250/s  0:02 left");
  EXPECT_EQ(Progress::Line(100, 100, 1000000, 90.0),
            "[##############################] 100%  1000000 entries  11111/s  0:00 left");
  EXPECT_EQ(Progress::Line(1, 4, 10, 30.0),
            "[#######.......................]  25%  10 entries  0/s  1:30 left");
}

}  // namespace
