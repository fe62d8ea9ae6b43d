/*
 * Tests that the integers of a run split into parts survive their trip through shard files, and
 * that a damaged shard is refused with a reason. Demo loads the pool, ComputeOutlook makes a whole
 * run and its parts, and each part goes through OutlookShardJson and ParseOutlookShard before
 * MergeOutlook joins them. Demo's Forms then renders both results to bytes for one comparison. The
 * refusal tests start from bad text, or from a good shard with a single value changed.
 */
#include "apps/tournix-pool/outlook_shard.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "apps/tournix-pool/outlook_formats.h"
#include "apps/tournix-pool/outlook_rooting.h"
#include "pool/outlook_input.h"

namespace {

class StringSink : public ByteSink {
 public:
  // Appending makes the comparison blind to how a writer splits its output over calls; only the
  // bytes and their order count.
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// The demo pool, read from the source tree, with its basics kept because Forms needs the results.
// The constructor can only use EXPECT_EQ, as gtest's ASSERT macros return from a void function; a
// read problem is therefore recorded and the test goes on.
struct Demo {
  PoolBasics basics;
  OutlookPool pool;
  Demo() {
    const std::string dir = std::string(TOURNIX_SOURCE_DIR) + "/demo";
    basics = ReadPoolBasics(dir);
    OutlookInput input = ReadOutlookInput(dir, basics);
    EXPECT_EQ(input.problem, "");
    pool = std::move(input.pool);
  }
  // Puts both CSV forms and the JSON into one string, so that a single comparison covers all
  // three. The report holds pointers to this Demo and to `result`, which both outlive the call.
  std::string Forms(const OutlookResult& result) const {
    OutlookReport report;
    report.pool = &pool;
    report.results = &basics.results.results;
    report.result = &result;
    // One zero for each entry: the scores are the same for the whole and the merged run, so a
    // difference can only come from the result.
    report.scores.assign(pool.entries.size(), 0);
    report.max_scores.assign(pool.entries.size(), 0);
    StringSink sink;
    WriteOutlookCsv(report, sink);
    WriteRootingCsv(report, sink);
    WriteOutlookJson(report, true, sink);
    return sink.text;
  }
};

// Every part written as a shard file, read back and merged, gives the bytes
// of the whole run: the integers survive the file exactly.
TEST(OutlookShardTest, ShardFilesReadBackMergeToTheWholeRun) {
  const Demo demo;
  // The four runs pair both methods with and without prizes: 0 is plain, 1 simulated, 2 has
  // prizes, 3 is simulated with prizes. Options are built anew in each run, so the shard settings
  // of one run never reach the next run's whole result.
  for (int run = 0; run < 4; ++run) {
    const bool simulate = run % 2 == 1;
    OutlookOptions options;
    // With prizes too, whose winnings pass 64 bits: the cents of a big pot
    // times masses near 2^62.
    if (run >= 2) options.place_amounts = {500000000000, 300000000000, 0, 200000000000};
    options.simulate = simulate;
    options.tournaments = 20000;
    options.seed = 99;
    options.model = OutlookModel::kSeed;
    options.rooting = true;
    // Must be computed before the loop below sets shard_index and shard_count in the same options.
    // Seed, model and tournaments then stay equal for the whole and its parts.
    OutlookResult whole;
    std::string error;
    ASSERT_TRUE(ComputeOutlook(demo.pool, options, &whole, &error)) << error;
    std::vector<OutlookResult> parts;
    for (int k = 0; k < 3; ++k) {
      OutlookShard shard;
      shard.pool_hash = "abc";
      shard.rooting = true;
      // The ratings must come back as the very same doubles, as they are compared with ==; 1e-300
      // also needs an exponent to be written. They are only carried along here, since the model is
      // kSeed.
      shard.ratings = {1500.25, 1e-300};
      // Only the middle part has fixes, so the round trip is tried with a filled list and with an
      // empty one. They aren't applied to the pool, and MergeOutlook sees only the results.
      if (k == 1) shard.fixes = {{GameIndex(3, 2), 9}, {GameIndex(6, 1), 63}};
      options.shard_index = k;
      options.shard_count = 3;
      ASSERT_TRUE(ComputeOutlook(demo.pool, options, &shard.result, &error)) << error;
      // A fresh shard for each part, so a field the parser failed to set can't pass on a value
      // left from the part before.
      OutlookShard back;
      ASSERT_TRUE(ParseOutlookShard(OutlookShardJson(shard), &back, &error)) << error;
      EXPECT_EQ(back.pool_hash, "abc");
      EXPECT_EQ(back.ratings, shard.ratings);
      EXPECT_EQ(back.fixes, shard.fixes);  // and none written when there are none
      EXPECT_EQ(back.result.shard_index, k);
      EXPECT_TRUE(back.rooting);
      parts.push_back(std::move(back.result));
    }
    OutlookResult merged;
    ASSERT_TRUE(MergeOutlook(parts, &merged, &error)) << error;
    EXPECT_EQ(demo.Forms(merged), demo.Forms(whole)) << "run " << run;
    for (size_t i = 0; i < whole.entries.size(); ++i) {
      // Compared as integers too, so that equality doesn't rest on how the reports print or round
      // these values.
      EXPECT_EQ(merged.entries[i].winnings, whole.entries[i].winnings) << "run " << run;
      EXPECT_EQ(merged.entries[i].place_counts, whole.entries[i].place_counts) << "run " << run;
    }
  }
}

TEST(OutlookShardTest, RejectsWhatIsNoShard) {
  OutlookShard shard;
  std::string error;
  // From the outside in: no JSON at all, JSON that isn't an object, a wrong format name, a format
  // of the wrong kind. The last two have the right format, so they must be refused for their other
  // fields.
  for (const char* text : {"", "[1]", "{\"format\": \"other\"}", "{\"format\": 3}",
                           "{\"format\": \"tournix-pool outlook shard 1\", \"shard\": 1}",
                           "{\"format\": \"tournix-pool outlook shard 1\", \"pool_sha256\": 3}"}) {
    EXPECT_FALSE(ParseOutlookShard(text, &shard, &error)) << text;
    EXPECT_NE(error, "") << text;
  }
}

// A shard edited by hand: each count out of its range, or counts that
// cannot all hold, is refused with the field named.
TEST(OutlookShardTest, RefusesCountsOutOfRangeOrThatDoNotAddUp) {
  const Demo demo;
  OutlookOptions options;
  options.rooting = true;
  options.shard_count = 2;
  // Three paid places, so that the place_counts cases have something to break: an array of two
  // counts is one short.
  options.place_amounts = {600, 300, 100};
  OutlookShard shard;
  std::string error;
  ASSERT_TRUE(ComputeOutlook(demo.pool, options, &shard.result, &error)) << error;
  shard.rooting = true;
  const nlohmann::json good = nlohmann::json::parse(OutlookShardJson(shard));
  // The unedited shard must be accepted first, or the refusals below would prove nothing about the
  // edits.
  ASSERT_TRUE(ParseOutlookShard(good.dump(), &shard, &error)) << error;
  // Limits are taken from the good shard, so an edit can go just past them: mass + 1 is the
  // smallest win_mass above the whole. Setting first_shared to `outcomes` is too much only
  // together with that entry's own first_alone.
  const uint64_t outcomes = good["outcomes"], mass = good["mass_total"];
  const uint64_t win = good["entries"][0]["win_mass"];
  // One edit and the reason it must give. Pointers count entries from 0 and messages from 1, so
  // /entries/0 is reported as entry 1. Some values sit right at a bound: 32767 is one below 2^15,
  // and the long winnings string is 2^128 itself, the first value refused.
  struct Case {
    const char* what;
    nlohmann::json::json_pointer at;
    nlohmann::json value;
    const char* error;  // a part of the reason
  } cases[] = {
      {"negative", "/entries/0/first_alone"_json_pointer, -5,
       "entry 1: first_alone is not a whole number from 0: -5"},
      {"beyond 64 bits", "/entries/0/first_alone"_json_pointer, 1e30,
       "entry 1: first_alone is not a whole number from 0: 1e+30"},
      {"a fraction", "/mass_total"_json_pointer, 2.5, "mass_total is not a whole number"},
      {"a string", "/outcomes"_json_pointer, "7", "outcomes is not a whole number"},
      {"firsts above the outcomes", "/entries/1/first_shared"_json_pointer, outcomes,
       "entry 2: first_alone and first_shared add up to more than the part's"},
      {"outcomes above the whole", "/outcomes"_json_pointer, 40000,
       "outcomes is above outcomes_total"},
      {"the whole not 2^m", "/outcomes_total"_json_pointer, 32767, "not 2^games_left"},
      {"a mass above the whole", "/entries/0/win_mass"_json_pointer, mass + 1,
       "entry 1: win_mass is above mass_total"},
      {"a share above the wins", "/entries/0/share_mass"_json_pointer, win + 1,
       "entry 1: share_mass is above win_mass"},
      {"a game's mass above the whole", "/next_first_mass/0"_json_pointer, mass + 1,
       "next_first_mass is above mass_total"},
      {"a rooting mass above the wins", "/entries/0/next_first_mass/0"_json_pointer, win + 1,
       "entry 1: next_first_mass does not fit"},
      {"best below worst", "/entries/0/best_finish"_json_pointer, 13,
       "entry 1: best_finish and worst_finish are not ranks from 1 to 12"},
      {"shard 0", "/shard"_json_pointer, 0, "shard is not a whole number from 1 to 1048576: 0"},
      {"shard above shards", "/shard"_json_pointer, 3, "shard is above shards"},
      {"games left", "/games_left"_json_pointer, 64,
       "games_left is not a whole number from 0 to 63"},
      {"a method", "/method"_json_pointer, "guessed", "method is not one of exact, simulated"},
      {"a model", "/model"_json_pointer, "elo", "model is not one of coin, seed, ratings"},
      {"a fix's game", "/if"_json_pointer, R"([{"game": 64, "slot": 1}])"_json,
       "if is not a whole number from 1 to 63: 64"},
      {"a fix's slot", "/if"_json_pointer, R"([{"game": 63, "slot": 0}])"_json,
       "if is not a whole number from 1 to 64: 0"},
      {"a fix without its slot", "/if"_json_pointer, R"([{"game": 63}])"_json,
       "not a game and a slot"},
      {"a field gone", "/entries/0"_json_pointer, nlohmann::json::object(),
       "entry 1: the field first_alone is missing"},
      {"in money above the outcomes", "/entries/0/in_money"_json_pointer, outcomes + 1,
       "entry 1: in_money and in_money_mass do not fit"},
      {"a place above in money", "/entries/0/place_counts/0"_json_pointer, outcomes,
       "entry 1: place_counts add up to more than in_money"},
      {"a paid place too few", "/entries/0/place_counts"_json_pointer,
       nlohmann::json::array({0, 0}), "entry 1: place_counts are not one for each paid place"},
      {"winnings as a number", "/entries/0/winnings/0/1"_json_pointer, 5,
       "entry 1: winnings is not a whole number from 0 below 2^128 in a string: 5"},
      {"winnings of 2^128", "/entries/0/winnings/0/1"_json_pointer,
       "340282366920938463463374607431768211456", "below 2^128"},
      {"a tie of none", "/entries/0/winnings/0/0"_json_pointer, 0, "entry 1: winnings is not"},
      {"a negative prize", "/place_amounts/1"_json_pointer, -300,
       "place_amounts is not a whole number from 0"},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps the edits apart, so the reason found belongs to this one.
    // Indexing a non-const json by pointer adds a key that isn't there, which lets the /if cases
    // work on a shard without fixes.
    nlohmann::json edited = good;
    edited[c.at] = c.value;
    EXPECT_FALSE(ParseOutlookShard(edited.dump(), &shard, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
