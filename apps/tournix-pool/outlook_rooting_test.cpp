#include "apps/tournix-pool/outlook_rooting.h"

#include <gtest/gtest.h>

#include <string>

#include "apps/tournix-pool/outlook_shard.h"
#include "pool/rooting.h"

namespace {

class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// A shard file of one entry and the final still to play (Alpha against
// Beta), with the masses given: the whole mass, the mass in which Alpha
// wins, the entry's mass of first place and its part in which Alpha wins.
std::string ShardFile(const std::string& mass_total, const std::string& side,
                      const std::string& win, const std::string& win_if_first) {
  return "{\"format\":\"tournix-pool outlook shard 1\",\"pool_sha256\":\"x\",\"shard\":1,"
         "\"shards\":1,\"method\":\"exact\",\"model\":\"coin\",\"ratings\":[],\"seed\":0,"
         "\"tournaments\":0,\"rooting\":true,\"games_left\":1,\"outcomes\":2,"
         "\"outcomes_total\":2,\"mass_total\":" +
         mass_total +
         ",\"next_games\":[62],"
         "\"next_first_mass\":[" +
         side +
         "],\"entries\":[{\"first_alone\":1,"
         "\"first_shared\":0,\"best_finish\":1,\"worst_finish\":1,\"search\":\"unknown\","
         "\"champion_slots\":1,\"champions\":[0],\"win_mass\":" +
         win +
         ",\"share_mass\":0,"
         "\"next_first_mass\":[" +
         win_if_first + "]}]}";
}

// Whom to root for follows from the integers of the file: "either" only when
// the two chances are equal as fractions, whatever their masses, and never
// when they only print alike or differ by less than a double can tell.
TEST(RootingTest, EitherOnlyWhenTheTwoChancesAreExactlyEqual) {
  struct Case {
    const char* what;
    std::string mass_total, side, win, win_if_first;
    RootFor expected;
    const char* word;
  } cases[] = {
      {"even game, even masses", "8", "4", "4", "2", RootFor::kEither, "either"},
      {"both sides certain, masses 3 and 1", "4", "3", "4", "3", RootFor::kEither, "either"},
      {"one part in 2^61 more if Alpha wins", "4611686018427387904", "2305843009213693952",
       "2305843009213693953", "1152921504606846977", RootFor::kFirstTeam, "Alpha"},
      {"50.0001% against 50.0002%", "2000000", "1000000", "1000003", "500001", RootFor::kSecondTeam,
       "Beta"},
      {"Alpha cannot win the game", "5", "0", "2", "0", RootFor::kSecondTeam, "Beta"},
      {"first in no outcome", "8", "4", "0", "0", RootFor::kEither, "either"},
  };
  OutlookPool pool;
  pool.team_names = {"Alpha", "Beta"};
  pool.entries.resize(1);
  pool.entries[0].name = "Pat";
  Bracket results;
  results[5][1] = "Alpha";
  results[5][2] = "Beta";
  for (const Case& c : cases) {
    OutlookShard shard;
    std::string error;
    ASSERT_TRUE(
        ParseOutlookShard(ShardFile(c.mass_total, c.side, c.win, c.win_if_first), &shard, &error))
        << c.what << ": " << error;
    EXPECT_EQ(RootingChoice(shard.result, 0, 0), c.expected) << c.what;
    // Every form says the same: the chances as the merge gives them.
    OutlookResult result;
    ASSERT_TRUE(MergeOutlook({shard.result}, &result, &error)) << c.what << ": " << error;
    OutlookReport report;
    report.pool = &pool;
    report.results = &results;
    report.result = &result;
    report.scores = report.max_scores = {0};
    StringSink csv, text;
    WriteRootingCsv(report, csv);
    WriteRootingText(report, text);
    const std::string row = csv.text.substr(csv.text.find("\r\n") + 2);
    EXPECT_EQ(row.substr(row.rfind(',') + 1), std::string(c.word) + "\r\n") << c.what;
    EXPECT_NE(text.text.find("  " + std::string(c.word) + "  Pat\n"), std::string::npos)
        << c.what << ":\n"
        << text.text;
    EXPECT_EQ(RootingJson(report)[0]["root_for"][0], c.word) << c.what;
  }
}

}  // namespace
