#include "apps/tournix-pool/outlook_formats.h"

#include <gtest/gtest.h>

#include <string>

#include "pool/outlook_input.h"

namespace {

class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

OutlookPool DemoPool() {
  const std::string dir = std::string(TOURNIX_SOURCE_DIR) + "/demo";
  OutlookInput input = ReadOutlookInput(dir, ReadPoolBasics(dir));
  EXPECT_EQ(input.problem, "");
  return input.pool;
}

std::string Csv(const OutlookPool& pool, const OutlookResult& result) {
  OutlookReport report;
  report.pool = &pool;
  report.result = &result;
  report.scores.assign(pool.entries.size(), 0);
  report.max_scores.assign(pool.entries.size(), 0);
  StringSink sink;
  WriteOutlookCsv(report, sink);
  WriteRootingCsv(report, sink);
  WriteOutlookJson(report, true, sink);
  return sink.text;
}

// Every part written as a shard file, read back and merged, gives the bytes
// of the whole run: the integers survive the file exactly.
TEST(OutlookShardTest, ShardFilesReadBackMergeToTheWholeRun) {
  const OutlookPool pool = DemoPool();
  for (bool simulate : {false, true}) {
    OutlookOptions options;
    options.simulate = simulate;
    options.tournaments = 20000;
    options.seed = 99;
    options.model = OutlookModel::kSeed;
    options.rooting = true;
    OutlookResult whole;
    std::string error;
    ASSERT_TRUE(ComputeOutlook(pool, options, &whole, &error)) << error;
    std::vector<OutlookResult> parts;
    for (int k = 0; k < 3; ++k) {
      OutlookShard shard;
      shard.pool_hash = "abc";
      shard.rooting = true;
      shard.ratings = {1500.25, 1e-300};
      options.shard_index = k;
      options.shard_count = 3;
      ASSERT_TRUE(ComputeOutlook(pool, options, &shard.result, &error)) << error;
      OutlookShard back;
      ASSERT_TRUE(ParseOutlookShard(OutlookShardJson(shard), &back, &error)) << error;
      EXPECT_EQ(back.pool_hash, "abc");
      EXPECT_EQ(back.ratings, shard.ratings);
      EXPECT_EQ(back.result.shard_index, k);
      parts.push_back(std::move(back.result));
    }
    OutlookResult merged;
    ASSERT_TRUE(MergeOutlook(parts, &merged, &error)) << error;
    EXPECT_EQ(Csv(pool, merged), Csv(pool, whole)) << "simulate " << simulate;
  }
}

TEST(OutlookShardTest, RejectsWhatIsNoShard) {
  OutlookShard shard;
  std::string error;
  for (const char* text : {"", "[1]", "{\"format\": \"other\"}",
                           "{\"format\": \"tournix-pool outlook shard 1\", \"shard\": 1}",
                           "{\"format\": \"tournix-pool outlook shard 1\", \"pool_sha256\": 3}"}) {
    EXPECT_FALSE(ParseOutlookShard(text, &shard, &error)) << text;
    EXPECT_NE(error, "") << text;
  }
}

TEST(OutlookRatingsTest, ReadsEveryTeamOrSaysWhatIsWrong) {
  const std::vector<std::string> teams{"Duke", "Texas A&M-CC", "St. Mary's, CA"};
  std::vector<double> ratings;
  std::string error;
  ASSERT_TRUE(ParseRatingsCsv("team,rating\r\nDuke,1650.5\r\n\"Texas A&M-CC\",1400\n"
                              "\"St. Mary's, CA\", +1580 \r\nKansas,1700\r\n\r\n",
                              teams, &ratings, &error))
      << error;
  EXPECT_EQ(ratings, (std::vector<double>{1650.5, 1400, 1580}));
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"Duke,1650\nTexas A&M-CC,1400\n", "no rating for St. Mary's, CA"},
      {"Duke,1\n", "no rating for Texas A&M-CC (and 1 more teams of the field)"},
      {"Duke,1650,3\n", "line 1: expected two fields, team,rating; found 3"},
      {"Duke,strong\n", "line 1: \"strong\" is not a rating (a number such as 1500)"},
      {"Duke,1\nDuke,inf\n", "line 2: \"inf\" is not a rating (a number such as 1500)"},
      {"Duke,1\n\"Texas A&M-CC\",2\nDuke,3\n", "line 3: a second rating for Duke (the first on line 1)"},
      {"Duke,1\n\"Texas,2\n", "line 2: a quoted field is not closed"},
      {"Duke,1\nteam,rating\n", "line 2: \"rating\" is not a rating (a number such as 1500)"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseRatingsCsv(c.text, teams, &ratings, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
