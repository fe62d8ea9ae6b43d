// One pool read three ways: `tournix-pool picks --format json`, `standings
// --format json` and the pages' view. Each pick has one status and each
// entry one rank in all of them, and those are the rules' own.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "apps/tournix-pool/pool_command.h"
#include "pool/outlook_input.h"
#include "pool/results.h"
#include "tests/pools.h"
#include "web/pool_loader.h"

namespace {

// Runs tournix-pool with `args` in the current directory; its standard
// output.
std::string RunPool(std::vector<std::string> args) {
  args.insert(args.begin(), {"tournix-pool", "--quiet"});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  std::FILE* out = std::tmpfile();
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(out), STDOUT_FILENO);
  const int status = RunPoolProgram(static_cast<int>(argv.size()), argv.data());
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(status, kExitOk) << args[2];
  std::string bytes;
  std::rewind(out);
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) bytes.append(buffer, n);
  std::fclose(out);
  return bytes;
}

class PoolViewsAgreeTest : public PoolTest {
 protected:
  void CopyDemo() {
    for (const auto& file : std::filesystem::directory_iterator(SourcePath("demo")))
      std::filesystem::copy(file.path(), file.path().filename(),
                            std::filesystem::copy_options::overwrite_existing);
  }
  // Two more entries: a twin of the first (a tie), and one whose later picks
  // name teams out in round 1 and round 2, a team never in the field, and a
  // team still in within quotes.
  void AddEntries() {
    const PoolResults pool = ReadPoolResults("");
    const std::vector<std::string> lines = SplitLines(ReadFileBytes("TOURNIX.DAT"));
    std::vector<std::string> twin(lines.begin(), lines.begin() + 64);
    twin[0] = "Twin of " + twin[0];
    std::vector<std::string> odd = twin;
    odd[0] = "Long Shot [99]";
    const Bracket& b = pool.results;
    const TeamName& lost_round1 = b[1][1] == b[0][1] ? b[0][2] : b[0][1];
    const TeamName& lost_round2 = b[2][1] == b[1][1] ? b[1][2] : b[1][1];
    odd[GameIndex(6, 1) + 1] = lost_round1.str();
    odd[GameIndex(4, 1) + 1] = lost_round2.str();
    odd[GameIndex(3, 1) + 1] = "\"" + b[2][1].str() + "\"";
    odd[GameIndex(3, 2) + 1] = "Nobody At All";
    WriteFileBytes("TOURNIX.DAT", ReadFileBytes("TOURNIX.DAT") + CrLfLines(twin) + CrLfLines(odd));
  }
};

// The status as the rule reads: decided games against the winner (those of
// round k+1 recorded in GAMES.DAT, `recorded` by game, too); an undecided
// game's pick open while its team holds a slot of the last decided round
// and lost none of the recorded games, else wrong.
std::string ExpectedStatus(const PoolResults& pool, const std::map<int, std::string>& recorded,
                           int round, int game, const std::string& pick) {
  const int k = pool.through_round;
  if (round <= k) return pick == pool.results[round][game].str() ? "right" : "wrong";
  if (round == k + 1 && recorded.count(game)) return pick == recorded.at(game) ? "right" : "wrong";
  for (const auto& [g, winner] : recorded) {
    const std::string a = pool.results[k][2 * g - 1].str(), b = pool.results[k][2 * g].str();
    if (pick == (winner == a ? b : a)) return "wrong";
  }
  for (int s = 1; s <= GamesInRound(k); ++s)
    if (pool.results[k][s].str() == pick) return "open";
  return "wrong";
}

TEST_F(PoolViewsAgreeTest, SameStatusForEveryPickAndSameRankForEveryEntry) {
  struct State {
    const char* what;
    int through;        // the round files kept
    bool more = false;  // AddEntries
    int recorded = 0;   // games of round through+1 in GAMES.DAT, as 2023 had them
  } states[] = {
      {"the demo with three games of round 3 recorded", 2, true, 3},
      {"the demo", 2},
      {"the demo after round 1", 1},
      {"the demo with a tie and odd picks", 2, true},
      {"the demo before round 1", 0},
      {"the demo when it is over", kRounds},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.what);
    CopyDemo();
    for (int r = 1; r <= kRounds; ++r) {
      const std::string name = RoundDataFileName(r);
      if (r > state.through)
        std::filesystem::remove(name);
      else if (r > 2)
        CopyFromSource("tests/data/2023/" + name, name);
    }
    if (state.more) AddEntries();
    std::map<int, std::string> recorded;
    std::filesystem::remove("GAMES.DAT");
    if (state.recorded > 0) {
      const int r = state.through + 1;
      const std::vector<std::string> real =
          SplitLines(ReadFileBytes(SourcePath("tests/data/2023/" + RoundDataFileName(r))));
      std::string lines;
      for (int g = 1; g <= state.recorded; ++g) {
        recorded[g] = real[g - 1];
        lines += std::to_string(r) + "." + std::to_string(g) + " " + real[g - 1] + "\r\n";
      }
      WriteFileBytes("GAMES.DAT", lines);
    }
    const PoolResults pool = ReadPoolResults("");
    ASSERT_EQ(pool.through_round, state.through);
    const std::shared_ptr<web::PoolView> view = web::LoadPoolView("");
    ASSERT_TRUE(view->standings_reason.empty()) << view->standings_reason;
    // The results page's games: the round files', then the recorded ones.
    ASSERT_EQ(view->results.size(),
              static_cast<size_t>(GamesLeftAfterRound(0) - GamesLeftAfterRound(state.through)) +
                  recorded.size());
    for (const auto& [g, winner] : recorded) {
      const web::GameResult& shown = view->results[view->results.size() - recorded.size() + g - 1];
      EXPECT_EQ(shown.round, state.through + 1);
      EXPECT_EQ(shown.game, g);
      EXPECT_EQ(shown.winner, winner);
    }

    const nlohmann::json picks = nlohmann::json::parse(RunPool({"picks", "--format", "json"}));
    ASSERT_EQ(picks["entries"].size(), view->entries.size());
    int out_before_decided = 0;  // wrong picks of undecided rounds
    int recorded_right = 0;      // right picks of recorded games
    for (size_t e = 0; e < view->entries.size(); ++e) {
      const nlohmann::json& entry = picks["entries"][e];
      const web::Entry& shown = view->entries[e];
      EXPECT_EQ(entry["name"], shown.player);
      ASSERT_EQ(entry["picks"].size(), static_cast<size_t>(kGames));
      for (const nlohmann::json& pick : entry["picks"]) {
        const int round = pick["round"], game = pick["game"];
        const int at = GameIndex(round, game);
        const std::string status = pick["status"];
        EXPECT_EQ(pick["pick"], shown.picks[at]);
        EXPECT_EQ(status, PickStatusWord(shown.state[at]))
            << shown.player << " " << round << "/" << game;
        EXPECT_EQ(status, ExpectedStatus(pool, recorded, round, game, pick["pick"]))
            << shown.player << " " << round << "/" << game << " " << pick["pick"];
        out_before_decided += round > state.through && status == "wrong";
        recorded_right += round == state.through + 1 && recorded.count(game) && status == "right";
      }
    }
    if (state.through > 0 && state.through < kRounds) {
      EXPECT_GT(out_before_decided, 0);
    }
    if (!recorded.empty()) {
      EXPECT_GT(recorded_right, 0);
    }

    const nlohmann::json standings =
        nlohmann::json::parse(RunPool({"standings", "--format", "json"}));
    const nlohmann::json& rows = standings["standings"];
    ASSERT_EQ(rows.size(), view->standings.size());
    ASSERT_EQ(rows.size(), view->entries.size());
    std::set<int> ranks;
    for (size_t n = 0; n < rows.size(); ++n) {
      const web::StandingsRow& shown = view->standings[n];
      EXPECT_EQ(rows[n]["name"], shown.name) << n;
      EXPECT_EQ(view->entries[shown.entry].player, shown.name) << n;
      EXPECT_EQ(rows[n]["rank"], shown.rank) << shown.name;
      EXPECT_EQ(rows[n]["score"], shown.score) << shown.name;
      EXPECT_EQ(rows[n]["max_possible"], shown.max_possible) << shown.name;
      // The rule itself: 1 + the entries with a strictly higher max possible,
      // ties in file order.
      int higher = 0;
      for (const nlohmann::json& other : rows)
        higher += other["max_possible"] > rows[n]["max_possible"];
      EXPECT_EQ(rows[n]["rank"], 1 + higher) << shown.name;
      if (n > 0 && shown.max_possible == view->standings[n - 1].max_possible) {
        EXPECT_GT(shown.entry, view->standings[n - 1].entry) << shown.name;
      }
      ranks.insert(shown.rank);
    }
    if (state.more) {
      EXPECT_LT(ranks.size(), rows.size());  // the twin ties
    }
  }
}

// The rooting guide's games: the same teams, those of the winners' slots of
// the last decided round, in `outlook --next` and on the pages.
TEST_F(PoolViewsAgreeTest, RootingGuideTeams) {
  CopyDemo();
  const PoolResults pool = ReadPoolResults("");
  ASSERT_EQ(pool.through_round, 2);
  const OutlookInput input = ReadOutlookInput("", ReadPoolBasics(""));
  ASSERT_TRUE(input.problem.empty()) << input.problem;
  OutlookOptions options;
  options.rooting = true;
  options.threads = 2;
  OutlookResult result;
  std::string error;
  ASSERT_TRUE(ComputeOutlook(input.pool, options, &result, &error)) << error;
  std::shared_ptr<web::PoolView> view = web::LoadPoolView("");
  web::FillOutlook(*view, result, input.pool.team_names, "now");
  const nlohmann::json doc =
      nlohmann::json::parse(RunPool({"outlook", "--next", "--format", "json", "--threads", "2"}));
  const nlohmann::json& games = doc["rooting"];
  ASSERT_EQ(games.size(), 8u);
  ASSERT_EQ(view->outlook.rooting.size(), games.size());
  for (size_t n = 0; n < games.size(); ++n) {
    const web::RootingGame& shown = view->outlook.rooting[n];
    const int g = shown.game;
    EXPECT_EQ(games[n]["round"], shown.round);
    EXPECT_EQ(games[n]["game"], g);
    EXPECT_EQ(games[n]["first_team"], shown.team_a);
    EXPECT_EQ(games[n]["second_team"], shown.team_b);
    EXPECT_EQ(shown.round, 3);
    EXPECT_EQ(shown.team_a, pool.results[2][2 * g - 1].str()) << g;
    EXPECT_EQ(shown.team_b, pool.results[2][2 * g].str()) << g;
  }
}

}  // namespace
