/*
 * Builds one PoolView from the pool files in a directory and later lays a computed outlook into
 * it. LoadPoolView runs in a fixed order: field and round results, recorded games, weights,
 * entries scored in file order, then standings, then the state of the outlook. A part that fails
 * leaves its reason in the view, and the parts that depend on it take over that reason. Entries
 * are known throughout by their index in file order, which ties standings, outlook and rooting
 * rows together. A finished tournament gets its outlook at once; otherwise the view is marked as
 * computing, and FillOutlook replaces that outlook when a result is there.
 */
#include "web/pool_loader.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "platform/text.h"
#include "pool/decided_games.h"
#include "pool/game_results.h"
#include "pool/outlook_words.h"
#include "pool/picks_file.h"
#include "pool/pix_waiting.h"
#include "pool/pool_problems.h"
#include "pool/pool_write.h"
#include "pool/rooting.h"
#include "pool/scoring.h"
#include "pool/standings.h"
#include "pool/tiebreaker.h"
#include "web/prize_columns.h"

namespace web {

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local);
  return text;
}

namespace {

// After the final nothing is left to compute: the entries ranked first win,
// sharing first place when tied (1/c each); with prizes, each entry wins
// what the final standings pay it, as `prizes` says.
void FillDecidedOutlook(PoolView& v, const std::string& dir) {
  Outlook& o = v.outlook;
  o.decided = true;
  o.as_of = v.ResultsWords();
  o.summary = v.final_points ? "The tournament is over: the standings are final, ties on points "
                               "ordered by the tiebreaker."
                             : "The tournament is over: the standings are final.";
  // The number of entries ranked first, which must be known before any chance is set: two tied
  // leaders get 0.5 each.
  long first = 0;
  for (const StandingsRow& row : v.standings) first += row.rank == 1;
  for (const StandingsRow& row : v.standings) {
    EntryOutlook eo;
    eo.entry = row.entry;
    eo.can_win = row.rank == 1 ? Tristate::kYes : Tristate::kNo;
    eo.chance_first = row.rank == 1 ? 1.0 / static_cast<double>(first) : 0.0;
    o.entries.push_back(std::move(eo));
  }
  // The amounts depend on the number of entries. When there are none, `prizes` stays false and
  // both prize fields stay unset rather than zero.
  const std::vector<Cents> places = PoolPlaceAmounts(dir, v.standings.size());
  if (!places.empty()) {
    std::vector<int> ranks;
    for (const StandingsRow& row : v.standings) ranks.push_back(row.rank);
    const std::vector<Cents> payouts = Payouts(places, ranks);
    o.prizes = true;
    // payouts[n] belongs to entries[n] only because both still follow the order of the standings,
    // so the sort by entry has to come after this loop.
    for (size_t n = 0; n < o.entries.size(); ++n) {
      o.entries[n].chance_prize = payouts[n] > 0 ? 1.0 : 0.0;
      // Cents to currency units: 650 becomes 6.5.
      o.entries[n].expected_winnings = static_cast<double>(payouts[n]) / 100;
    }
  }
  std::sort(o.entries.begin(), o.entries.end(),
            [](const EntryOutlook& a, const EntryOutlook& b) { return a.entry < b.entry; });
}

}  // namespace

// Never returns null: on a problem the view still comes back, with whatever could be read and the
// reasons for the rest.
std::shared_ptr<PoolView> LoadPoolView(const std::string& dir) {
  auto view = std::make_shared<PoolView>();
  PoolView& v = *view;
  v.read_at = LocalTimeText();
  SettlePoolForReading(dir);
  const PoolBasics basics = ReadPoolBasics(dir);
  // Without a field there is no bracket to score against, so loading ends here and the standings,
  // entries and outlook all give the field's reason.
  if (!basics.HasField()) {
    v.field_reason = basics.results_problem;
    v.standings_reason = v.entries_reason = v.outlook.reason = v.field_reason;
    return view;
  }
  const Bracket& results = basics.results.results;
  // Bracket slots count from 1 and the view's field from 0, so slot 1 becomes field[0].
  for (int s = 1; s <= kFieldSize; ++s) v.field.push_back(results[0][s].str());
  // A bad round file: the pages show what was read cleanly before it.
  const int k =
      basics.results.failure ? basics.results.failure_round - 1 : basics.results.through_round;
  // A failure in round 3 leaves 2 rounds shown; the clamp keeps the count from going below 0.
  v.results_through = std::max(0, k);
  // Every decided game counts, those of GAMES.DAT too, as in the data of
  // tournix-pool; a bad GAMES.DAT or FINAL.DAT leaves the standings out as
  // it leaves them out there.
  const DecidedResults decided = ReadDecidedResults(dir);
  if (!basics.results.failure) {
    v.recorded_games = decided.recorded;
    if (decided.final_points) v.final_points = *decided.final_points;
  }
  // All three sources must have been read without failure before recorded games count. Otherwise
  // the bracket below holds the round files' results alone and no game is flagged in
  // `decided_games`.
  const bool counted = !basics.results.failure && !decided.RoundsFailed() && !decided.FilesFailed();
  std::array<bool, kGames + 1> decided_games{};
  v.bracket = results;
  // Rounds after the last one shown are emptied, so that nothing of a partly read round reaches
  // the scorer.
  for (int r = v.results_through + 1; r <= kRounds; ++r) v.bracket[r] = {};
  if (counted) {
    v.bracket = decided.results;
    decided_games = decided.decided;
  }
  // Round files first, recorded games after them: ResultsWords takes the last element as the
  // latest game and compares the list's length with the end of that game's round.
  for (int r = 1; r <= v.results_through; ++r) {
    for (const ::GameResult& game : RoundResults(results, r))
      v.results.push_back({r, game.game, game.winner.str(), game.loser.str()});
  }
  if (counted)
    for (const RecordedGame& game : decided.Counted())
      v.results.push_back({game.game.round, game.game.game, game.winner.str(),
                           game.winner == decided.FirstTeam(game.game)
                               ? decided.SecondTeam(game.game).str()
                               : decided.FirstTeam(game.game).str()});
  // The .PIX files option F would take, checked as it checks them.
  std::vector<std::string> pix;
  for (const WaitingPix& file : ListWaitingPixFiles(dir))
    pix.push_back(PoolPath(dir, file.OnDisk()));
  // The files are checked against the round files' bracket, not against v.bracket with its
  // recorded games.
  for (const PixFileCheck& check : CheckPixFiles(pix, results)) {
    if (check.result == PixFileCheck::Result::kFits) v.waiting.emplace_back(check.PlayerLine());
  }
  if (basics.weights_problem.empty()) {
    std::array<int, kRounds> w{};
    // The core's weights are indexed by round from 1, the view's from 0: round 3 goes to w[2].
    for (int r = 1; r <= kRounds; ++r) w[r - 1] = basics.weights.weights[r];
    v.weights = w;
  } else {
    v.weights_reason = basics.weights_problem;
  }
  // One problem is shown, the results' before the weights' and those before the recorded games'.
  // It holds back the standings only; the entries are still read and scored below.
  std::string problem =
      !basics.results_problem.empty() ? basics.results_problem : basics.weights_problem;
  if (problem.empty() && decided.FilesFailed()) problem = DecidedFilesProblem(dir, decided);

  // The entries, scored by the core (with zero weights when there are none,
  // for the statuses alone), put in the standings' order and ranked by it.
  RoundWeights weights = basics.weights.weights;
  if (!v.weights) weights = {};
  const Scorer scorer(v.bracket, v.results_through, weights, decided_games);
  EntryReader reader;
  if (int code = reader.Open(dir); code != 0) {
    v.entries_reason = "No entries yet: " + PoolPath(dir, kPicksFileName) +
                       " cannot be opened (error " + IntText(code) + ").";
  }
  std::vector<StandingsRow> rows;  // in file order
  Standings standings;
  // A reason set by the failed open above, or by a short entry inside, ends the loop.
  for (LineSpan lines = reader.Next(); !lines.empty() && v.entries_reason.empty();
       lines = reader.Next()) {
    for (size_t i = 0; i < lines.size(); i += kEntryLines) {
      const LineSpan lines_of = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
      // Too few lines are left for a whole entry. The entries before it stay in the view, but the
      // reason set here keeps the standings out.
      if (lines_of.size() < kEntryLines) {
        v.entries_reason = ShortEntryProblem(StandingNameOf(lines_of[0]));
        break;
      }
      Entry entry;
      entry.player = std::string(lines_of[0]);
      EntryScore score;
      scorer.Score(lines_of, score);
      for (int at = 0; at < kPicks; ++at) {
        entry.picks.Set(at, Scorer::PickText(lines_of[at + 1]));
        entry.state[at] = scorer.Status(at + 1, lines_of[at + 1]);
      }
      standings.Add(MakeStanding(lines_of[0], score));
      StandingsRow row;
      // Taken before the entry is appended, so the size is its own index. `standings`, `rows` and
      // v.entries grow together, and one index means the same entry in all three.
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
    // The order must be final before the ranks are used: ranks[n] is paired below with the entry
    // at Order()[n]. With the final's points known, the tiebreak order replaces the sorted one
    // first.
    standings.Sort();
    std::vector<int64_t> ranks;
    if (v.final_points) {
      std::vector<std::optional<int64_t>> tiebreakers;
      for (const Entry& e : v.entries) tiebreakers.push_back(TiebreakerOf(e.player));
      standings.SetOrder(TiebreakOrder(standings, tiebreakers, *v.final_points));
      ranks = TiebreakRanks(standings, tiebreakers, *v.final_points);
    } else {
      ranks = StandingRanks(standings);
    }
    // The inverse of the standings: if entry 11 stands first, standing_of[11] is 0. Each row is
    // moved out of `rows`, which is not usable afterwards.
    v.standing_of.assign(v.entries.size(), -1);
    for (size_t n = 0; n < ranks.size(); ++n) {
      v.standings.push_back(std::move(rows[standings.Order()[n]]));
      v.standings.back().rank = static_cast<int>(ranks[n]);
      v.standing_of[v.standings.back().entry] = static_cast<int>(n);
    }
    v.by_score = StandingsByScore(v.standings);
  }
  // A missing part outranks everything else. The tournament counts as over with six whole rounds,
  // or when recorded games complete all the games while results_through is still lower.
  if (!v.standings_reason.empty()) {
    v.outlook.reason = v.standings_reason;
  } else if (v.Over() || (counted && decided.decided_count == kGames)) {
    FillDecidedOutlook(v, dir);
  } else if (v.entries.empty()) {
    v.outlook.reason = "No entries yet.";
  } else {
    v.outlook.computing = true;
  }
  return view;
}

std::vector<std::pair<int, int>> StandingsByScore(const std::vector<StandingsRow>& standings) {
  std::vector<std::pair<int, int>> order(standings.size());
  for (size_t n = 0; n < order.size(); ++n) order[n].first = static_cast<int>(n);
  // Stable, so that entries with equal points keep the pool's order.
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    return standings[a.first].score > standings[b.first].score;
  });
  // Equal points share a rank and the next rank skips: scores 90, 80, 80, 70 get 1, 2, 2, 4.
  for (size_t n = 0; n < order.size(); ++n)
    order[n].second =
        n > 0 && standings[order[n].first].score == standings[order[n - 1].first].score
            ? order[n - 1].second
            : static_cast<int>(n + 1);
  return order;
}

// Matches result and view entries by index alone, so `result` must come from the same entries in
// the same order.
void FillOutlook(PoolView& view, const OutlookResult& result,
                 const std::vector<std::string>& team_names, const std::string& computed_at) {
  Outlook& o = view.outlook;
  // Starting afresh also clears `computing`, `updating` and any earlier reason.
  o = Outlook();
  o.computed_at = computed_at;
  o.as_of = view.ResultsWords();
  o.games_left = result.games_left;
  o.summary = OutlookSummary(result);
  o.method = OutlookMethodWords(result);
  o.model = OutlookModelWords(result.model);
  o.prizes = !result.place_amounts.empty();
  for (size_t e = 0; e < result.entries.size() && e < view.entries.size(); ++e) {
    const OutlookEntryResult& r = result.entries[e];
    EntryOutlook eo;
    eo.entry = static_cast<int>(e);
    eo.can_win = r.can_win == OutlookCanWin::kYes  ? Tristate::kYes
                 : r.can_win == OutlookCanWin::kNo ? Tristate::kNo
                                                   : Tristate::kUnknown;
    eo.chance_first = r.win_chance;
    if (!result.place_amounts.empty()) {
      eo.chance_prize = r.in_money_chance;
      eo.expected_winnings = r.expected_winnings;
    }
    for (int16_t id : r.champions) {
      if (id >= 0 && static_cast<size_t>(id) < team_names.size())
        eo.champions.push_back(team_names[id]);
    }
    o.entries.push_back(std::move(eo));
  }
  // The rooting guide: the games of the next round, the two teams that play
  // each, and every entry's chance either way.
  const int k = view.results_through;
  for (size_t n = 0; n < result.next_games.size() && k < kRounds; ++n) {
    // Turns a game's index in the whole bracket into its number within the round: round 3 starts
    // at index 48, so index 50 is game 3. Games outside the next round are skipped.
    const int g = result.next_games[n] - GameIndex(k + 1, 1) + 1;
    if (g < 1 || g > GamesInRound(k + 1)) continue;
    const GameTeams teams = TeamsOfGame(view.bracket, k + 1, g);
    RootingGame game;
    game.round = k + 1;
    game.game = g;
    game.team_a = teams.first.str();
    game.team_b = teams.second.str();
    for (size_t e = 0; e < result.entries.size(); ++e) {
      const OutlookEntryResult& r = result.entries[e];
      // `n` remains the position in next_games, which the chance lists share, even when earlier
      // games were skipped.
      if (n < r.chance_if_first.size() && n < r.chance_if_second.size())
        game.rows.push_back({static_cast<int>(e), r.chance_if_first[n], r.chance_if_second[n],
                             RootingChoice(result, e, n)});
    }
    o.rooting.push_back(std::move(game));
  }
}

std::string WithoutPoolDirectory(std::string text, const std::string& dir) {
  std::vector<std::string> prefixes;
  for (std::string d :
       {dir, std::filesystem::absolute(dir.empty() ? "." : dir).lexically_normal().string()}) {
    // An empty `dir` means the current directory, so only its absolute path is looked for.
    if (d.empty()) continue;
    // With the slash, "/srv/pool" does not match inside "/srv/pool2/", and what remains of a path
    // is the bare file name.
    if (d.back() != '/') d += '/';
    prefixes.push_back(d);
  }
  // The longer first: the absolute path holds the given one when that is relative.
  std::sort(prefixes.begin(), prefixes.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  // With "pool" given and "/srv/pool/FIELD.DAT" in the text, removing "pool/" first would leave
  // "/srv/FIELD.DAT".
  for (const std::string& prefix : prefixes) {
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
      text.erase(at, prefix.size());
  }
  return text;
}

// LoadPoolView writes paths into its reasons, so this has to run after it and before the view is
// shown to visitors.
void HidePoolDirectory(PoolView& view, const std::string& dir) {
  for (std::string* reason : {&view.field_reason, &view.weights_reason, &view.standings_reason,
                              &view.entries_reason, &view.outlook.reason})
    *reason = WithoutPoolDirectory(std::move(*reason), dir);
}

}  // namespace web
