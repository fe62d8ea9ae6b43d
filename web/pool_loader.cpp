#include "web/pool_loader.h"

#include <algorithm>
#include <ctime>

#include "platform/text.h"
#include "pool/game_results.h"
#include "pool/outlook_words.h"
#include "pool/picks_file.h"
#include "pool/pool_problems.h"
#include "pool/rooting.h"
#include "pool/scoring.h"
#include "pool/standings.h"

namespace web {

namespace {

std::string StrippedPick(std::string_view line) { return std::string(Scorer::PickText(line)); }

}  // namespace

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local);
  return text;
}

std::shared_ptr<PoolView> LoadPoolView(const std::string& dir) {
  auto view = std::make_shared<PoolView>();
  PoolView& v = *view;
  v.read_at = LocalTimeText();
  const PoolBasics basics = ReadPoolBasics(dir);
  if (!basics.HasField()) {
    v.field_reason = basics.results_problem;
    v.standings_reason = v.entries_reason = v.outlook.reason = v.field_reason;
    return view;
  }
  const Bracket& results = basics.results.results;
  for (int s = 1; s <= kFieldSize; ++s) v.field.push_back(results[0][s].str());
  // A bad round file: the pages show what was read cleanly before it.
  const int k = basics.results.failure ? basics.results.failure_round - 1
                                       : basics.results.through_round;
  v.results_through = std::max(0, k);
  for (int r = 1; r <= v.results_through; ++r) {
    std::vector<std::string> winners;
    for (const ::GameResult& game : RoundResults(results, r)) {
      v.results.push_back({r, game.game, game.winner.str(), game.loser.str()});
      winners.push_back(game.winner.str());
    }
    v.results_bracket.push_back(std::move(winners));
  }
  if (basics.weights_problem.empty()) {
    std::array<int, kRounds> w{};
    for (int r = 1; r <= kRounds; ++r) w[r - 1] = basics.weights.weights[r];
    v.weights = w;
  } else {
    v.weights_reason = basics.weights_problem;
  }
  const std::string problem =
      !basics.results_problem.empty() ? basics.results_problem : basics.weights_problem;

  // The entries, scored by the core (with zero weights when there are none,
  // for the statuses alone).
  RoundWeights weights = basics.weights.weights;
  if (!v.weights) weights = {};
  Bracket decided = results;
  for (int r = v.results_through + 1; r <= kRounds; ++r) decided[r] = {};
  const Scorer scorer(decided, v.results_through, weights);
  EntryReader reader;
  if (int code = reader.Open(dir); code != 0) {
    v.entries_reason = "No entries yet: " + PoolPath(dir, kPicksFileName) +
                       " cannot be opened (error " + IntText(code) + ").";
  }
  std::vector<StandingsRow> rows;
  for (LineSpan lines = reader.Next(); !lines.empty() && v.entries_reason.empty();
       lines = reader.Next()) {
    for (size_t i = 0; i < lines.size(); i += kEntryLines) {
      const LineSpan lines_of = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
      if (lines_of.size() < kEntryLines) {
        v.entries_reason = ShortEntryProblem(StandingNameOf(lines_of[0]));
        break;
      }
      Entry entry;
      entry.player = std::string(lines_of[0]);
      EntryScore score;
      scorer.Score(lines_of, score);
      int line = 1;
      for (int r = 1; r <= kRounds; ++r) {
        for (int g = 1; g <= GamesInRound(r); ++g, ++line) {
          const int at = PickIndex(r, g);
          entry.picks[at] = StrippedPick(lines_of[line]);
          if (r <= v.results_through) {
            entry.state[at] =
                entry.picks[at] == results[r][g].str() ? PickState::kRight : PickState::kWrong;
          } else {
            entry.state[at] =
                scorer.SlotsStillIn(entry.picks[at]) > 0 ? PickState::kOpen : PickState::kWrong;
          }
        }
      }
      StandingsRow row;
      row.entry = static_cast<int>(v.entries.size());
      row.name = entry.player;
      row.score = score.score;
      row.max_possible = score.max_possible;
      for (int r = 1; r <= kRounds; ++r) row.per_round[r - 1] = score.round_points[r];
      rows.push_back(row);
      v.entries.push_back(std::move(entry));
    }
  }
  if (v.entries_reason.empty() && reader.Failure()) v.entries_reason = IoProblem(*reader.Failure());

  if (!problem.empty()) {
    v.standings_reason = problem;
  } else if (!v.entries_reason.empty()) {
    v.standings_reason = v.entries_reason;
  } else {
    std::stable_sort(rows.begin(), rows.end(), [](const StandingsRow& a, const StandingsRow& b) {
      return a.max_possible > b.max_possible;
    });
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i].rank = i > 0 && rows[i].max_possible == rows[i - 1].max_possible
                         ? rows[i - 1].rank
                         : static_cast<int>(i + 1);
    }
    v.standings = std::move(rows);
  }
  if (!v.standings_reason.empty()) {
    v.outlook.reason = v.standings_reason;
  } else if (v.results_through >= kRounds) {
    v.outlook.reason = "The tournament is over: the standings are final.";
  } else if (v.entries.empty()) {
    v.outlook.reason = "No entries yet.";
  } else {
    v.outlook.computing = true;
  }
  return view;
}

void FillOutlook(PoolView& view, const OutlookResult& result,
                 const std::vector<std::string>& team_names, const std::string& computed_at) {
  Outlook& o = view.outlook;
  o = Outlook();
  o.computed_at = computed_at;
  o.games_left = result.games_left;
  o.summary = OutlookSummary(result);
  o.method = OutlookMethodWords(result);
  o.model = OutlookModelWords(result.model);
  for (size_t e = 0; e < result.entries.size() && e < view.entries.size(); ++e) {
    const OutlookEntryResult& r = result.entries[e];
    EntryOutlook eo;
    eo.entry = static_cast<int>(e);
    eo.can_win = r.can_win == OutlookCanWin::kYes  ? Tristate::kYes
                 : r.can_win == OutlookCanWin::kNo ? Tristate::kNo
                                                   : Tristate::kUnknown;
    eo.chance_first = r.win_chance;
    for (int16_t id : r.champions) {
      if (id >= 0 && static_cast<size_t>(id) < team_names.size()) eo.champions.push_back(team_names[id]);
    }
    o.entries.push_back(std::move(eo));
  }
  // The rooting guide: the games of the next round, the two teams that play
  // each, and every entry's chance either way.
  const int k = view.results_through;
  const std::vector<std::string>& before = k == 0 ? view.field : view.results_bracket[k - 1];
  for (size_t n = 0; n < result.next_games.size(); ++n) {
    const int g = result.next_games[n] - PickIndex(k + 1, 1) + 1;
    if (g < 1 || static_cast<size_t>(2 * g) > before.size()) continue;
    RootingGame game;
    game.round = k + 1;
    game.game = g;
    game.team_a = before[2 * g - 2];
    game.team_b = before[2 * g - 1];
    for (size_t e = 0; e < result.entries.size(); ++e) {
      const OutlookEntryResult& r = result.entries[e];
      if (n < r.chance_if_first.size() && n < r.chance_if_second.size())
        game.rows.push_back({static_cast<int>(e), r.chance_if_first[n], r.chance_if_second[n],
                             RootingChoice(result, e, n)});
    }
    o.rooting.push_back(std::move(game));
  }
}

}  // namespace web
