// Test support: serves the web pages over a pool directory such as demo/,
// read here simply (the field, the rounds, the weights, TOURNIX.DAT) and read
// again whenever the directory changes, with an exact outlook under a coin
// flip for every game. The pool's own reader takes this place in the product.
//
//   web_demo_server --pool DIR [--listen ADDR:PORT] [--passcode-file F]
//                   [--close "YYYY-MM-DD HH:MM"] [--static OUT_DIR]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

#include "web/server.h"

namespace {

using web::PoolView;

// A file that cannot be opened gives no lines, just as an empty one does, so callers judge by the
// number of lines.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// Exact outlook: every outcome of the games left, each equally likely.
void ComputeOutlook(PoolView& v, const std::vector<std::vector<std::string>>& winners) {
  web::Outlook& o = v.outlook;
  o.model = "every game a coin flip";
  o.computed_at = Now();
  int first_open = v.results_through + 1;
  int left = 0;
  // With rounds 1 to 4 played this adds 2 and 1 games: 3 left, 8 outcomes.
  for (int r = first_open; r <= web::kRounds; ++r) left += web::GamesInRound(r);
  o.games_left = left;
  // The work doubles with each game left, hence the limit. After two rounds 15 games remain, which
  // is 32768 outcomes; after one round 31 remain, which is too many.
  if (left > 20 || v.entries.empty() || !v.weights) {
    o.reason = v.entries.empty() ? "no entries" : !v.weights ? "no weights" : "too many games left for this demo";
    return;
  }
  o.method = "exact: all " + std::to_string(1L << left) + " outcomes";
  const size_t n = v.entries.size();
  std::vector<double> first(n, 0);
  std::vector<std::vector<std::string>> champs(n);
  // For the rooting guide: chance of first given each outcome of the next round's games.
  const int next_games = first_open <= web::kRounds ? web::GamesInRound(first_open) : 0;
  // cond[g][e][side] adds up entry e's shares of first place over the outcomes where game g of the
  // next round goes to its first (0) or second (1) team.
  std::vector<std::vector<std::array<double, 2>>> cond(next_games, std::vector<std::array<double, 2>>(n));
  std::vector<long> base(n, 0);
  // Standings are in rank order, so row.entry leads back to the entry's own index. ReadPool has to
  // fill them before it calls this function.
  for (const auto& row : v.standings) base[row.entry] = row.score;
  // Each bit of `outcome` settles one game, 0 for the first team and 1 for the second, starting
  // with game 1 of the first open round. Counting through the numbers thus visits each combination
  // once.
  for (long outcome = 0; outcome < (1L << left); ++outcome) {
    std::vector<std::vector<std::string>> w = winners;  // w[r][g-1]
    w.resize(web::kRounds + 1);
    int bit = 0;
    std::vector<long> score = base;
    for (int r = first_open; r <= web::kRounds; ++r) {
      w[r].resize(web::GamesInRound(r));
      for (int g = 1; g <= web::GamesInRound(r); ++g) {
        const std::string& a = w[r - 1][2 * g - 2];
        const std::string& b = w[r - 1][2 * g - 1];
        // Bits are used up in game order. The rooting count below relies on it: bit g must belong
        // to game g + 1 of the first open round.
        w[r][g - 1] = (outcome >> bit++) & 1 ? b : a;
        for (size_t e = 0; e < n; ++e) {
          if (v.entries[e].picks[web::PickIndex(r, g)] == w[r][g - 1]) score[e] += (*v.weights)[r - 1];
        }
      }
    }
    long best = *std::max_element(score.begin(), score.end());
    int tied = static_cast<int>(std::count(score.begin(), score.end(), best));
    for (size_t e = 0; e < n; ++e) {
      if (score[e] != best) continue;
      // Entries tied at the top share the outcome, so three of them get 1/3 each and the chances
      // of the whole pool add up to 1.
      first[e] += 1.0 / tied;
      // The search keeps each champion once, however many outcomes lead to it.
      if (std::find(champs[e].begin(), champs[e].end(), w[6][0]) == champs[e].end()) champs[e].push_back(w[6][0]);
      for (int g = 0; g < next_games; ++g) cond[g][e][(outcome >> g) & 1] += 1.0 / tied;
    }
  }
  const double total = static_cast<double>(1L << left);
  for (size_t e = 0; e < n; ++e) {
    web::EntryOutlook eo;
    eo.entry = static_cast<int>(e);
    eo.can_win = first[e] > 0 ? web::Tristate::kYes : web::Tristate::kNo;
    // With 3 games left, an entry alone in front in 2 of the 8 outcomes and tied with one other in
    // a third has 2.5 / 8 = 0.3125.
    eo.chance_first = first[e] / total;
    eo.champions = champs[e];
    o.entries.push_back(eo);
  }
  for (int g = 0; g < next_games; ++g) {
    web::RootingGame rg;
    rg.round = first_open;
    rg.game = g + 1;
    rg.team_a = winners[first_open - 1][2 * g];
    rg.team_b = winners[first_open - 1][2 * g + 1];
    // Each side wins the game in half of the outcomes, so dividing by total / 2 gives the chance
    // of first place once that result is known.
    for (size_t e = 0; e < n; ++e) rg.rows.push_back({static_cast<int>(e), cond[g][e][0] / (total / 2), cond[g][e][1] / (total / 2)});
    o.rooting.push_back(rg);
  }
}

// Returns a view in each case; what could not be read or worked out is explained in the reason
// fields instead of an error.
std::shared_ptr<PoolView> ReadPool(const std::string& dir) {
  auto v = std::make_shared<PoolView>();
  v->title = "Demo office pool";
  v->read_at = Now();
  v->field = Lines(dir + "/FIELD.DAT");
  // Results and picks are judged against the field, so without 64 teams nothing else is read.
  if (v->field.size() < 64) {
    v->field.clear();
    v->field_reason = "FIELD.DAT is missing or short";
    v->standings_reason = v->field_reason;
    v->outlook.reason = v->field_reason;
    return v;
  }
  v->field.resize(64);
  // winners[r] holds round r and winners[0] the field, which lets round 1 find its pairs in the
  // same way as the later rounds.
  std::vector<std::vector<std::string>> winners{v->field};
  for (int r = 1; r <= web::kRounds; ++r) {
    std::vector<std::string> w = Lines(dir + "/ROUND" + std::to_string(r) + ".DAT");
    // The first missing or short round ends the results, and files of later rounds are then not
    // read, since their pairs come from the round before.
    if (static_cast<int>(w.size()) < web::GamesInRound(r)) break;
    w.resize(web::GamesInRound(r));
    for (int g = 1; g <= web::GamesInRound(r); ++g) {
      const std::string& a = winners[r - 1][2 * g - 2];
      const std::string& b = winners[r - 1][2 * g - 1];
      v->results.push_back({r, g, w[g - 1], w[g - 1] == a ? b : a});
    }
    winners.push_back(w);
    v->results_bracket.push_back(w);
    v->results_through = r;
  }
  std::vector<std::string> weights = Lines(dir + "/WEIGHTS.DAT");
  if (weights.size() >= 6) {
    std::array<int, web::kRounds> w{};
    for (int r = 0; r < 6; ++r) w[r] = std::atoi(weights[r].c_str());
    v->weights = w;
  } else {
    v->weights_reason = "WEIGHTS.DAT is missing";
  }
  std::vector<std::string> picks = Lines(dir + "/TOURNIX.DAT");
  // An entry is a player line and 63 picks. The loop takes whole entries only, so a cut-off last
  // one is left for the check below.
  for (size_t at = 0; at + 64 <= picks.size(); at += 64) {
    web::Entry e;
    e.player = picks[at];
    for (int i = 0; i < web::kPicks; ++i) e.picks[i] = picks[at + 1 + i];
    v->entries.push_back(e);
  }
  if (picks.size() % 64 != 0) {
    // Rounds down to the first line of the incomplete entry: with 130 lines that is index 128, the
    // third player's name.
    v->standings_reason = "Did not find enough picks for player " + picks[picks.size() / 64 * 64];
  }
  // Right, wrong, open; scores.
  std::vector<web::StandingsRow> rows;
  for (size_t e = 0; e < v->entries.size(); ++e) {
    web::Entry& en = v->entries[e];
    web::StandingsRow row;
    row.entry = static_cast<int>(e);
    row.name = en.player;
    for (int r = 1; r <= web::kRounds; ++r) {
      for (int g = 1; g <= web::GamesInRound(r); ++g) {
        const int i = web::PickIndex(r, g);
        // Without weights the picks are still marked right or wrong, with no points added.
        const int weight = v->weights ? (*v->weights)[r - 1] : 0;
        if (r <= v->results_through) {
          en.state[i] = en.picks[i] == winners[r][g - 1] ? web::PickState::kRight : web::PickState::kWrong;
          if (en.state[i] == web::PickState::kRight) row.per_round[r - 1] += weight;
        } else {
          // Still possible while the team is still in.
          const auto& alive = winners[v->results_through];
          bool in = std::find(alive.begin(), alive.end(), en.picks[i]) != alive.end();
          // A pick of a team already out counts as wrong before its game is played. Otherwise its
          // weight goes to the points still open.
          if (!in) en.state[i] = web::PickState::kWrong;
          else row.max_possible += weight;
        }
      }
    }
    for (long p : row.per_round) row.score += p;
    // Until here max_possible holds the open points alone, so the score must be summed first: 10
    // scored and 6 open give 16.
    row.max_possible += row.score;
    rows.push_back(row);
  }
  if (v->weights && v->standings_reason.empty()) {
    // The sort is stable, so entries equal in both score and maximum keep their order in the picks
    // file.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.score != b.score ? a.score > b.score : a.max_possible > b.max_possible;
    });
    for (size_t i = 0; i < rows.size(); ++i) {
      // Rank depends on the score alone, and the maximum merely orders the rows within a tie.
      // Scores of 50, 40, 40, 30 get ranks 1, 2, 2, 4.
      rows[i].rank = i > 0 && rows[i].score == rows[i - 1].score ? rows[i - 1].rank : static_cast<int>(i + 1);
    }
    v->standings = rows;
  } else if (v->standings_reason.empty()) {
    // The missing weights are named only when no earlier reason, such as an incomplete entry, has
    // been set.
    v->standings_reason = v->weights_reason;
  }
  // Comes after the standings, whose scores are the starting point for the outlook.
  if (v->results_through < web::kRounds) ComputeOutlook(*v, winners);
  else v->outlook.reason = "the tournament is over";
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  web::ServerOptions options;
  std::string pool = ".", static_dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], value = argv[i + 1];
    if (a == "--pool") pool = value;
    else if (a == "--listen") options.listen = value;
    else if (a == "--passcode-file") options.passcode_file = value;
    else if (a == "--static") static_dir = value;
    else if (a == "--close") {
      options.close_at = web::ParseCloseTime(value);
      if (!options.close_at) {
        std::cerr << "bad --close\n";
        return 2;
      }
    } else {
      std::cerr << "unknown option " << a << "\n";
      return 2;
    }
  }
  options.pool_dir = pool;
  // With --static the pages are written once and the program ends without starting a server; an
  // empty string from WriteStaticPages means success.
  if (!static_dir.empty()) {
    std::string e = web::WriteStaticPages(*ReadPool(pool), static_dir);
    if (!e.empty()) std::cerr << e << "\n";
    return e.empty() ? 0 : 1;
  }
  options.log = [](const std::string& s) { std::cerr << s << std::endl; };
  // std::endl flushes, so a process reading this output through a pipe gets the port at once.
  options.on_ready = [](int port, std::function<void()>) { std::cout << "port " << port << std::endl; };
  std::mutex mutex;
  std::shared_ptr<const PoolView> view;
  struct timespec seen{};
  auto provider = [&]() -> std::shared_ptr<const PoolView> {
    // Guards `view` and `seen`, which the calls share. A caller keeps its own shared_ptr, so a
    // view still in use outlives its replacement.
    std::lock_guard<std::mutex> lock(mutex);
    struct stat st{};
    // A directory's modification time moves when files in it are created, renamed or removed; an
    // unchanged time returns the view already read.
    stat(pool.c_str(), &st);
    if (!view || st.st_mtim.tv_sec != seen.tv_sec || st.st_mtim.tv_nsec != seen.tv_nsec) {
      // Takes the time read before ReadPool starts, so a newer time set during the read leads to
      // another read on the next call.
      seen = st.st_mtim;
      view = ReadPool(pool);
    }
    return view;
  };
  std::string error;
  int code = web::RunServer(options, provider, error);
  if (code != 0) std::cerr << "web_demo_server: " << error << "\n";
  return code;
}
