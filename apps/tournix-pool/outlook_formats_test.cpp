#include "apps/tournix-pool/outlook_formats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "apps/tournix-pool/outlook_rooting.h"
#include "pool/outlook_words.h"

namespace {

class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// A pool of two entries after round 5 (one game left) and a result whose
// every count differs from every other, so that a field written from the
// wrong member shows.
struct Fixture {
  OutlookPool pool;
  Bracket results;
  OutlookResult result;
  OutlookReport report;
  Fixture() {
    pool.team_names = {"Alpha", "Beta"};
    pool.entries.resize(2);
    pool.entries[0].name = "Pat [140]";
    pool.entries[1].name = "Lee, \"Jo\"";
    results[5][1] = "Alpha";
    results[5][2] = "Beta";
    result.games_left = 1;
    OutlookSetDecided(result.games_left, &result);  // as a shard alone counts them
    result.outcomes = result.outcomes_total = 2;
    result.entries.resize(2);
    OutlookEntryResult& a = result.entries[0];
    a.outcomes = 2;
    a.first_alone = 1;
    a.first_shared = 0;
    a.best_finish = 1;
    a.worst_finish = 2;
    a.can_win = OutlookCanWin::kYes;
    a.champions = {0};
    a.win_chance = 0.5;
    a.share = 0.25;
    OutlookEntryResult& b = result.entries[1];
    b = a;
    b.first_alone = 0;
    b.first_shared = 1;
    b.best_finish = 1;
    b.worst_finish = 1;
    b.champions = {1};
    report.pool = &pool;
    report.results = &results;
    report.result = &result;
    report.scores = {31, 7};
    report.max_scores = {95, 12};
  }
};

// Each field of each entry in the JSON and the CSV is the engine's own
// number for that field (every number of an entry differs from the others).
TEST(OutlookFormatsTest, EveryFieldHoldsItsOwnCount) {
  Fixture f;
  StringSink json;
  WriteOutlookJson(f.report, false, json);
  StringSink csv;
  WriteOutlookCsv(f.report, csv);
  const nlohmann::json doc = nlohmann::json::parse(json.text);
  std::istringstream lines(csv.text);
  std::string header;
  std::getline(lines, header);
  EXPECT_EQ(header,
            "name,score,max_score,outcomes,first_alone,first_shared,best_finish,"
            "worst_finish,can_win\r");
  for (size_t i = 0; i < 2; ++i) {
    const OutlookEntryResult& e = f.result.entries[i];
    const nlohmann::json& j = doc["entries"][i];
    const std::string where = "entry " + std::to_string(i);
    EXPECT_EQ(j["name"], f.pool.entries[i].name) << where;
    EXPECT_EQ(j["score"], f.report.scores[i]) << where;
    EXPECT_EQ(j["max_score"], f.report.max_scores[i]) << where;
    EXPECT_EQ(j["outcomes"], e.outcomes) << where;
    EXPECT_EQ(j["first_alone"], e.first_alone) << where;
    EXPECT_EQ(j["first_shared"], e.first_shared) << where;
    EXPECT_EQ(j["best_finish"], e.best_finish) << where;
    EXPECT_EQ(j["worst_finish"], e.worst_finish) << where;
    EXPECT_EQ(j["can_win"], "yes") << where;
    EXPECT_EQ(j["chance_first"], e.win_chance) << where;
    EXPECT_EQ(j["share"], e.share) << where;
    EXPECT_EQ(j["champions"], nlohmann::json::array({f.pool.team_names[e.champions[0]]}));
  }
  std::string row;
  std::getline(lines, row);
  EXPECT_EQ(row, "Pat [140],31,95,2,1,0,1,2,yes\r");
  std::getline(lines, row);
  EXPECT_EQ(row, "\"Lee, \"\"Jo\"\"\",7,12,2,0,1,1,1,yes\r");
}

// With prizes each prize field holds its own number too, after the fields
// of first place, with a column per paid place in the CSV and the table.
TEST(OutlookFormatsTest, EveryPrizeFieldHoldsItsOwnCount) {
  Fixture f;
  f.result.place_amounts = {700, 0, 300};
  f.result.paid_places = {1, 3};
  OutlookEntryResult& a = f.result.entries[0];
  a.can_cash = OutlookCanWin::kYes;
  a.in_money = 2;
  a.in_money_chance = 0.75;
  a.expected_winnings = 4.125;
  a.place_counts = {1, 0};
  OutlookEntryResult& b = f.result.entries[1];
  b.can_cash = OutlookCanWin::kUnknown;
  b.in_money = 1;
  b.in_money_chance = 0.375;
  b.expected_winnings = 5.875;
  b.place_counts = {0, 1};
  StringSink csv, json, text;
  WriteOutlookCsv(f.report, csv);
  WriteOutlookJson(f.report, false, json);
  WriteOutlookText(f.report, text);
  EXPECT_EQ(csv.text,
            "name,score,max_score,outcomes,first_alone,first_shared,best_finish,worst_finish,"
            "can_win,can_cash,in_money,expected_winnings,place_1,place_3\r\n"
            "Pat [140],31,95,2,1,0,1,2,yes,yes,2,4.13,1,0\r\n"
            "\"Lee, \"\"Jo\"\"\",7,12,2,0,1,1,1,yes,unknown,1,5.88,0,1\r\n");
  const nlohmann::json doc = nlohmann::json::parse(json.text);
  EXPECT_EQ(doc["paid_places"], nlohmann::json::array({1, 3}));
  EXPECT_EQ(doc["prizes_paid"], 10.0);
  for (size_t i = 0; i < 2; ++i) {
    const OutlookEntryResult& e = f.result.entries[i];
    const nlohmann::json& j = doc["entries"][i];
    EXPECT_EQ(j["can_cash"], i == 0 ? "yes" : "unknown");
    EXPECT_EQ(j["in_money"], e.in_money);
    EXPECT_EQ(j["in_money_chance"], e.in_money_chance);
    EXPECT_EQ(j["expected_winnings"], e.expected_winnings);
    EXPECT_EQ(j["place_1"], e.place_counts[0]);
    EXPECT_EQ(j["place_3"], e.place_counts[1]);
    EXPECT_FALSE(j.contains("place_2"));
  }
  EXPECT_NE(text.text.find("Can cash  In money  Prize chance  Expected  1st  3rd  Entry"),
            std::string::npos)
      << text.text;
  EXPECT_NE(text.text.find("unknown         1        37.50%      5.88    0    1  Lee"),
            std::string::npos)
      << text.text;
}

// The heading names the round, "1 game left" in the singular, the method
// and the model; the guide's game is the pool's own next game.
TEST(OutlookFormatsTest, TextHeadsWithTheSummaryAndTheGuideWithTheNextGame) {
  Fixture f;
  StringSink text;
  WriteOutlookText(f.report, text);
  EXPECT_EQ(text.text.substr(0, text.text.find('\n')),
            "Outlook after round 5, 1 game left: exact, every one of the 2 outcomes; model coin "
            "(every game even).");
  f.result.next_games = {GameIndex(6, 1)};
  const std::vector<RootingGame> games = RootingGames(f.report);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].round, 6);
  EXPECT_EQ(games[0].game, 1);
  EXPECT_EQ(games[0].first, "Alpha");
  EXPECT_EQ(games[0].second, "Beta");
  // Games of later rounds decided (5.2 and the final, as --if 6.1=Beta
  // fixes them) leave the guide on the round still under way.
  f.results[4][1] = "Alpha";
  f.results[4][2] = "Gamma";
  f.result.next_games = {GameIndex(5, 1)};
  f.result.games_left = 1;
  const std::vector<RootingGame> early = RootingGames(f.report);
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].round, 5);
  EXPECT_EQ(early[0].game, 1);
  EXPECT_EQ(early[0].first, "Alpha");
  EXPECT_EQ(early[0].second, "Gamma");
}

// The method in words, one outcome or tournament as well as many.
TEST(OutlookFormatsTest, TheMethodCountsInTheSingularToo) {
  struct Case {
    bool exact;
    uint64_t outcomes_total, tournaments;
    const char* words;
  };
  const Case cases[] = {
      {true, 2, 0, "exact, every one of the 2 outcomes"},
      {true, 1, 0, "exact, the one outcome left"},
      {false, 0, 1000, "simulated, 1000 tournaments with seed 7"},
      {false, 0, 1, "simulated, 1 tournament with seed 7"},
  };
  for (const Case& c : cases) {
    OutlookResult r;
    r.exact = c.exact;
    r.outcomes_total = c.outcomes_total;
    r.tournaments = c.tournaments;
    r.seed = 7;
    EXPECT_EQ(OutlookMethodWords(r), c.words);
  }
}

// Every form is whole without rows: the header of the guide's CSV when no
// game is left to play, the table's header when the pool has no entry.
TEST(OutlookFormatsTest, HeadersWithoutRows) {
  Fixture f;
  f.result.games_left = 0;
  OutlookSetDecided(f.result.games_left, &f.result);
  StringSink rooting;
  WriteRootingCsv(f.report, rooting);
  EXPECT_EQ(rooting.text,
            "round,game,first_team,second_team,name,chance_if_first,chance_if_second,root_for\r\n");
  f.pool.entries.clear();
  f.result.entries.clear();
  StringSink csv;
  WriteOutlookCsv(f.report, csv);
  EXPECT_EQ(csv.text,
            "name,score,max_score,outcomes,first_alone,first_shared,best_finish,worst_finish,"
            "can_win\r\n");
  StringSink json;
  WriteOutlookJson(f.report, true, json);
  const nlohmann::json doc = nlohmann::json::parse(json.text);
  EXPECT_EQ(doc["entries"], nlohmann::json::array());
  EXPECT_EQ(doc["rooting"], nlohmann::json::array());
  EXPECT_EQ(doc["through_round"], 6);
}

}  // namespace

// The heading counts the games the pool decides, not the games left: a game
// of a later round may end before the last one of the round under way.
TEST(OutlookFormatsTest, TheHeadingCountsTheGamesDecidedNotTheGamesLeft) {
  const struct {
    int rounds;              // whole rounds of results
    std::vector<int> games;  // decided beyond them, 0-based
    const char* after;
    int through_round;
  } kCases[] = {
      {2, {}, "Outlook after round 2, 15 games left", 2},
      {2, {GameIndex(3, 1), GameIndex(3, 2)}, "Outlook after round 2 and 2 games of round 3, 13", 2},
      // 3.1 to 3.7 and 4.1: round 3 is not whole yet.
      {2,
       {GameIndex(3, 1), GameIndex(3, 2), GameIndex(3, 3), GameIndex(3, 4), GameIndex(3, 5),
        GameIndex(3, 6), GameIndex(3, 7), GameIndex(4, 1)},
       "Outlook after round 2 and 8 games of later rounds, 7 games left",
       2},
      // Every game of round 3 through the games: round 3 is whole.
      {2,
       {GameIndex(3, 1), GameIndex(3, 2), GameIndex(3, 3), GameIndex(3, 4), GameIndex(3, 5),
        GameIndex(3, 6), GameIndex(3, 7), GameIndex(3, 8), GameIndex(4, 1)},
       "Outlook after round 3 and 1 game of round 4, 6 games left",
       3},
  };
  for (const auto& c : kCases) {
    OutlookPool pool;
    pool.results_through_round = c.rounds;
    for (int g : c.games) pool.decided[g] = true;
    OutlookResult r;
    r.games_left = OutlookGamesLeft(pool);
    OutlookSetDecided(pool, &r);
    EXPECT_EQ(OutlookSummary(r).substr(0, std::string(c.after).size()), c.after);
    EXPECT_EQ(r.rounds_decided, c.through_round) << c.after;
  }
}
