// The view of a real pool through the core, and the watcher that follows the
// files and computes the outlook behind the pages.
#include "web/pool_loader.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "pool/outlook_input.h"
#include "pool/standings.h"
#include "tests/pools.h"
#include "tests/web_test_util.h"
#include "web/pages.h"
#include "web/pix_file.h"
#include "web/pool_watch.h"

namespace web {
namespace {

class PoolLoaderTest : public PoolTest {
 protected:
  void CopyDemo() {
    for (const auto& file : std::filesystem::directory_iterator(SourcePath("demo")))
      std::filesystem::copy(file.path(), file.path().filename(),
                            std::filesystem::copy_options::overwrite_existing);
  }
};

TEST_F(PoolLoaderTest, DemoPoolInTheConsolesOrder) {
  CopyDemo();
  auto view = LoadPoolView("");
  ASSERT_TRUE(view->field_reason.empty()) << view->field_reason;
  EXPECT_EQ(view->field.size(), 64u);
  EXPECT_EQ(view->results_through, 2);
  EXPECT_EQ(view->results.size(), 48u);
  ASSERT_TRUE(view->weights);
  ASSERT_EQ(view->entries.size(), 12u);
  ASSERT_EQ(view->standings.size(), 12u);
  EXPECT_TRUE(view->outlook.computing);

  // The same players, points and order as the standings report.
  const PoolBasics basics = ReadPoolBasics("");
  const Scorer scorer(basics.results.results, 2, basics.weights.weights);
  StandingsPass pass = ScorePicksFile("", scorer);
  for (size_t n = 0; n < view->standings.size(); ++n) {
    const StandingEntry& expected = pass.standings[pass.standings.Order()[n]];
    const StandingsRow& row = view->standings[n];
    EXPECT_EQ(StandingNameOf(row.name), expected.NameText()) << n;
    EXPECT_EQ(row.score, expected.Score) << n;
    EXPECT_EQ(row.max_possible, expected.MaxPossible) << n;
    long sum = 0;
    for (long p : row.per_round) sum += p;
    EXPECT_EQ(sum, row.score);
    if (n > 0) {
      EXPECT_GE(row.rank, view->standings[n - 1].rank);
    }
  }
  // Round 1 and 2 picks are right or wrong; later picks of teams that are
  // out are wrong, the rest open.
  const Entry& first = view->entries[0];
  int right = 0, open = 0;
  for (int i = 0; i < kPicks; ++i) {
    right += first.state[i] == PickState::kRight;
    open += first.state[i] == PickState::kOpen;
    if (i < 48) {
      EXPECT_NE(first.state[i], PickState::kOpen) << i;
    }
  }
  EXPECT_GT(right, 0);
  EXPECT_LE(open, 15);
}

// The brackets sent and not yet added: every .PIX file option F's check
// would take, and no other; the standings and the brackets list them.
TEST_F(PoolLoaderTest, WaitingPixFilesThatOptionFWouldTake) {
  CopyDemo();
  for (const auto& file : std::filesystem::directory_iterator("."))
    if (file.path().extension() == ".PIX") std::filesystem::remove(file.path());
  std::filesystem::remove("ROUND1.DAT");
  std::filesystem::remove("ROUND2.DAT");
  const std::vector<std::string> field = Field2023();
  auto bracket = [&](bool first) {
    return PickNames(CheckPicks(BracketValues(first), kRounds).bracket, field);
  };
  WriteFileBytes("10000000.PIX", PixBytes("Pat <P> [141]", bracket(true)));
  WriteFileBytes("10000001.pix", PixBytes("Sam [99]", bracket(false)));
  std::array<std::string, kPicks> wrong = bracket(true);
  wrong[40] = field[63];  // a team that cannot be in that game
  WriteFileBytes("10000002.PIX", PixBytes("Wrong [1]", wrong));
  WriteFileBytes("10000003.TXT", PixBytes("Not a PIX file [1]", bracket(true)));
  auto view = LoadPoolView("");
  ASSERT_EQ(view->field, field) << "the demo pool plays the 2023 field";
  EXPECT_EQ(view->waiting, (std::vector<std::string>{"Pat <P> [141]", "Sam [99]"}));
  for (const std::string& page : {StandingsPage(*view, {}), EntriesPage(*view, {})}) {
    EXPECT_NE(page.find("2 brackets were sent and wait for the pool manager"), std::string::npos);
    EXPECT_NE(page.find("<li>Pat &lt;P&gt; [141]</li><li>Sam [99]</li>"), std::string::npos);
  }
}

TEST_F(PoolLoaderTest, ReasonsInsteadOfPages) {
  auto view = LoadPoolView("");
  EXPECT_FALSE(view->field_reason.empty());
  EXPECT_FALSE(view->outlook.computing);
  CopyDemo();
  std::filesystem::remove("WEIGHTS.DAT");
  view = LoadPoolView("");
  EXPECT_TRUE(view->standings.empty());
  EXPECT_NE(view->standings_reason.find("round weights"), std::string::npos);
  CopyDemo();
  WriteFileBytes("TOURNIX.DAT", ReadFileBytes("TOURNIX.DAT") + "Late Entry\r\n");
  view = LoadPoolView("");
  EXPECT_EQ(view->standings_reason.find("Did not find enough picks for player Late Entry"), 0u);
}

// The form closes at the first result, whether a round file or a game
// recorded by tournix-pool result.
TEST_F(PoolLoaderTest, TheFirstRecordedResultClosesTheForm) {
  InstallResults(Results2023(), 0);
  EXPECT_FALSE(LoadPoolView("")->Round1Decided());
  WriteFileBytes("GAMES.DAT", "1.1 Fairleigh Dickinson\r\n");
  auto view = LoadPoolView("");
  EXPECT_EQ(view->recorded_games, 1);
  EXPECT_TRUE(view->Round1Decided());
  WriteFileBytes("GAMES.DAT", "1.1 Purdue Boilermakers\r\n");  // no team of the game: no result
  EXPECT_FALSE(LoadPoolView("")->Round1Decided());
}

// The live site's view names the pool's files, never the directory they are
// in, whether the server was given it relative or absolute.
TEST_F(PoolLoaderTest, TheWatchersViewShowsNoPathOfTheMachine) {
  const std::string absolute = std::filesystem::current_path().string() + "/missing";
  for (const std::string& dir : {absolute, std::string("missing")}) {
    PoolWatcher watcher(dir, OutlookOptions());
    std::shared_ptr<const PoolView> view = watcher.Current();
    ASSERT_NE(view->field_reason.find("FIELD.DAT"), std::string::npos) << view->field_reason;
    for (const std::string* reason : {&view->field_reason, &view->standings_reason,
                                      &view->entries_reason, &view->outlook.reason}) {
      EXPECT_EQ(reason->find("missing/"), std::string::npos) << dir << ": " << *reason;
      EXPECT_EQ(reason->find(absolute), std::string::npos) << dir << ": " << *reason;
    }
  }
}

TEST_F(PoolLoaderTest, WatcherFollowsTheFilesAndComputesTheOutlook) {
  CopyDemo();
  OutlookOptions options;
  options.threads = 2;
  PoolWatcher watcher("", options);
  std::shared_ptr<const PoolView> view = watcher.Current();
  EXPECT_EQ(view->entries.size(), 12u);
  for (int tries = 0; tries < 600 && view->outlook.computing; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    view = watcher.Current();
  }
  ASSERT_FALSE(view->outlook.computing);
  EXPECT_TRUE(view->outlook.reason.empty()) << view->outlook.reason;
  EXPECT_EQ(view->outlook.games_left, 15);
  ASSERT_EQ(view->outlook.entries.size(), 12u);
  EXPECT_EQ(view->outlook.rooting.size(), 8u);  // the games of round 3
  EXPECT_FALSE(view->outlook.computed_at.empty());
  EXPECT_EQ(view->outlook.as_of, "round 2");
  EXPECT_FALSE(view->outlook.updating);

  // A new entry appears on the pages once its file changes; the last
  // outlook stays until the new one is ready.
  const std::string bytes = ReadFileBytes("TOURNIX.DAT");
  const std::vector<std::string> lines = SplitLines(bytes);
  WriteFileBytes("TOURNIX.DAT", bytes + CrLfLines({lines.begin(), lines.begin() + 64}));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  view = watcher.Current();
  EXPECT_EQ(view->entries.size(), 13u);
  EXPECT_FALSE(view->outlook.computing);
  EXPECT_TRUE(view->outlook.updating);  // the pages say a newer one is coming
  for (int tries = 0; tries < 600 && view->outlook.entries.size() != 13; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    view = watcher.Current();
  }
  EXPECT_EQ(view->outlook.entries.size(), 13u) << view->outlook.reason;

  // A game recorded in GAMES.DAT: on the results page, scored, and counted
  // by the outlook (one game fewer left, out of the rooting guide).
  const Bracket demo = view->bracket;
  const std::string winner = demo[2][2].str();
  std::map<int, long> before;  // score by entry
  for (const StandingsRow& row : view->standings) before[row.entry] = row.score;
  WriteFileBytes("GAMES.DAT", "3.1 " + winner + "\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  view = watcher.Current();
  ASSERT_FALSE(view->results.empty());
  EXPECT_EQ(view->results.back().round, 3);
  EXPECT_EQ(view->results.back().winner, winner);
  EXPECT_EQ(view->results.back().loser, demo[2][1].str());
  ASSERT_TRUE(view->weights);
  int picked = 0;  // entries that picked the winner gain the round's points, only they
  for (const StandingsRow& row : view->standings) {
    const bool right = view->entries[row.entry].picks[GameIndex(3, 1)] == winner;
    picked += right;
    EXPECT_EQ(row.score - before[row.entry], right ? (*view->weights)[2] : 0) << row.name;
  }
  EXPECT_GT(picked, 0);
  for (int tries = 0; tries < 600 && view->outlook.games_left != 14; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    view = watcher.Current();
  }
  EXPECT_EQ(view->outlook.games_left, 14) << view->outlook.reason;
  EXPECT_EQ(view->outlook.rooting.size(), 7u);
  EXPECT_EQ(view->outlook.as_of, "game 3.1");

  // FINAL.DAT is one of the files watched.
  const std::string signature = PoolSignature("");
  WriteFileBytes("FINAL.DAT", "131\r\n");
  EXPECT_NE(PoolSignature(""), signature);
  EXPECT_FALSE(view->outlook.updating);
}

// After the final nothing is "unknown": the entries ranked first share first
// place until the final's points order them by the tiebreaker.
TEST_F(PoolLoaderTest, AfterTheFinalTheOutlookIsDecided) {
  CopyDemo();
  InstallResults(Results2023(), 6);
  // A copy of the leader's bracket (entry 12) under another name ties it.
  const std::vector<std::string> lines = SplitLines(ReadFileBytes("TOURNIX.DAT"));
  std::vector<std::string> copy(lines.begin() + 11 * 64, lines.begin() + 12 * 64);
  ASSERT_EQ(copy[0], "Morgan Baker [144]");
  copy[0] = "Copy Cat [150]";
  WriteFileBytes("TOURNIX.DAT", ReadFileBytes("TOURNIX.DAT") + CrLfLines(copy));
  // 13.00 in the pot: 7.80 to 1st, 5.20 to 2nd; the two tied share both.
  WriteFileBytes("PRIZES.DAT", "FEE 1.00\r\nPLACE 1 60.00%\r\nPLACE 2 40.00%\r\n");
  struct Case {
    std::string final_file;       // "" for none
    double morgan, copy;          // chance of first
    double morgan_won, copy_won;  // what the final standings pay
  };
  for (const Case& c : {Case{"", 0.5, 0.5, 6.5, 6.5}, Case{"150\r\n", 0, 1, 5.2, 7.8},
                        Case{"145\r\n", 1, 0, 7.8, 5.2}}) {
    std::filesystem::remove("FINAL.DAT");
    if (!c.final_file.empty()) WriteFileBytes("FINAL.DAT", c.final_file);
    auto view = LoadPoolView("");
    ASSERT_EQ(view->standings.size(), 13u) << view->standings_reason;
    const Outlook& o = view->outlook;
    EXPECT_TRUE(o.decided);
    EXPECT_FALSE(o.computing);
    EXPECT_TRUE(o.reason.empty());
    ASSERT_EQ(o.entries.size(), 13u);
    for (const EntryOutlook& e : o.entries) {
      ASSERT_TRUE(e.chance_first) << e.entry;
      const double want = e.entry == 11 ? c.morgan : e.entry == 12 ? c.copy : 0;
      EXPECT_DOUBLE_EQ(*e.chance_first, want) << c.final_file << e.entry;
      EXPECT_EQ(e.can_win, want > 0 ? Tristate::kYes : Tristate::kNo) << c.final_file << e.entry;
      const double won = e.entry == 11 ? c.morgan_won : e.entry == 12 ? c.copy_won : 0;
      ASSERT_TRUE(e.expected_winnings && e.chance_prize) << e.entry;
      EXPECT_DOUBLE_EQ(*e.expected_winnings, won) << c.final_file << e.entry;
      EXPECT_DOUBLE_EQ(*e.chance_prize, won > 0 ? 1 : 0) << c.final_file << e.entry;
    }
    EXPECT_TRUE(o.prizes);
    // The standings put the tiebreaker's winner first once it is known.
    const int first = view->standings[0].entry;
    EXPECT_EQ(view->standings[1].rank, c.final_file.empty() ? 1 : 2) << c.final_file;
    if (!c.final_file.empty()) {
      EXPECT_EQ(first, c.copy > 0 ? 12 : 11) << c.final_file;
    }
  }
}

}  // namespace
}  // namespace web
