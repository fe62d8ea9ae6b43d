/*
 * Corrects winners already decided, or takes back the newest recorded result, by a plan and then a
 * commit. PlanCorrection and PlanUndo build the wanted state in edit.after from a copy of the
 * pool's results, along with the history entries that fit it. LayOutFiles compares that state with
 * the pool and lists the files to create, rewrite or remove. CommitResultsEdit runs the plan again
 * under the pool's lock and writes only if the changes equal those the user was shown.
 */
#include "pool/result_correction.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/text.h"
#include "pool/pool_write.h"
#include "pool/result_history.h"

namespace {

using Refusal = ResultsEdit::Refusal;

ResultsEdit Refuse(Refusal refusal, std::string error) {
  ResultsEdit edit;
  edit.refusal = refusal;
  edit.error = std::move(error);
  return edit;
}

// "a, b and c".
std::string ListOf(const std::vector<std::string>& items) {
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) list += i + 1 == items.size() ? " and " : ", ";
    list += items[i];
  }
  return list;
}

bool RoundComplete(const std::array<bool, kGames + 1>& decided, int round) {
  for (int g = 1; g <= GamesInRound(round); ++g)
    if (!decided[GameNumber({round, g})]) return false;
  return true;
}

// The file that holds a decided game of `pool`.
std::string HeldIn(const DecidedResults& pool, const GameRef& game) {
  return game.round <= pool.rounds.through_round ? RoundDataFileName(game.round)
                                                 : std::string(kGamesFileName);
}

// The numbers of the two games whose winners meet in `game` (round 2 on).
std::array<int, 2> Feeds(const GameRef& game) {
  // Game 3.2 gives the numbers of 2.3 and 2.4, which are 35 and 36 as round 1 takes 1 to 32. Round
  // 1 has no such games, so callers test the round first.
  return {GameNumber({game.round - 1, 2 * game.game - 1}),
          GameNumber({game.round - 1, 2 * game.game})};
}

// Why the pool cannot be changed now; "" when it can.
std::string PoolProblem(std::string_view dir, const DecidedResults& pool,
                        const HistoryRead& history) {
  if (pool.RoundsFailed()) return "the round files have errors";
  if (std::string problem = DecidedFilesProblem(dir, pool); !problem.empty()) return problem;
  return HistoryProblem(dir, history);
}

// The changes of the files that make `edit.after` out of `pool`, with
// `entries` as HISTORY.DAT is to be, and their lines of the review.
void LayOutFiles(const DecidedResults& pool, const HistoryRead& history,
                 std::vector<HistoryEntry> entries, ResultsEdit& edit) {
  ResultsAfter& after = edit.after;
  const int old_through = pool.rounds.through_round;
  // Counted from round 1 again, because clearing one game of round 2 takes the count back to 1
  // however many later rounds were complete.
  int through = 0;
  while (through < kRounds && RoundComplete(after.decided, through + 1)) ++through;
  after.through_round = through;

  for (int r = 1; r <= std::max(old_through, through); ++r) {
    const std::string name = RoundDataFileName(r);
    const std::vector<TeamName> winners(after.results[r].begin() + 1,
                                        after.results[r].begin() + 1 + GamesInRound(r));
    if (r > through) {
      edit.changes.push_back({name, std::nullopt, false});
      edit.review.push_back(name + ": removed, round " + IntText(r) + " is no longer complete");
    } else if (r > old_through) {
      edit.changes.push_back({name, RoundFileBytes(winners), true});
      edit.review.push_back(name + ": created, round " + IntText(r) + " is complete");
    } else {
      std::vector<std::string> changed;
      for (int g = 1; g <= GamesInRound(r); ++g)
        if (!(after.results[r][g] == pool.results[r][g])) changed.push_back(GameText({r, g}));
      if (changed.empty()) continue;
      edit.changes.push_back({name, RoundFileBytes(winners), false});
      edit.review.push_back(name + ": rewritten, " + (changed.size() == 1 ? "game " : "games ") +
                            ListOf(changed) + " changed");
    }
  }

  // GAMES.DAT: the games beyond the round files, in the order recorded.
  for (HistoryEntry& e : entries)
    if (e.game.round > through) e.made_round = false;
  // The position in the history stands for the time of recording; -1 means that result did not
  // record the game.
  auto recorded_at = [&entries](const GameRef& game) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].game == game) return static_cast<int>(i);
    return -1;
  };
  struct Placed {
    RecordedGame game;
    int order;
  };
  // Winners in a round file that goes are moved to GAMES.DAT, or they would be lost. Example: with
  // rounds 1 to 3 complete, clearing 2.4 and with it 3.2 moves 15 games from ROUND2.DAT and 7 from
  // ROUND3.DAT.
  std::vector<Placed> placed;
  std::vector<std::string> moved_from;
  for (int r = through + 1; r <= old_through; ++r) {
    int moved = 0;
    for (int g = 1; g <= GamesInRound(r); ++g) {
      if (!after.decided[GameNumber({r, g})]) continue;
      placed.push_back({{{r, g}, after.results[r][g], 0}, recorded_at({r, g})});
      ++moved;
    }
    if (moved > 0) moved_from.push_back(IntText(moved) + " from " + RoundDataFileName(r));
  }
  // Lines with the positions 4, none and 5 get the orders 4, 4 and 5, so the stable sort keeps the
  // middle one between its neighbours.
  int order = -1;  // a game result did not record stays after the one before it
  for (const RecordedGame& g : pool.games_file.games) {
    const bool conflict =
        std::any_of(pool.conflicts.begin(), pool.conflicts.end(),
                    [&g](const GameConflict& c) { return c.recorded.game == g.game; });
    // Games of a round file that goes were placed above from that file; keeping their old lines
    // too would record them twice. A conflict with a round file that stays is kept.
    if (g.game.round <= old_through && (!conflict || g.game.round > through))
      continue;  // settled, or against a round file that goes
    if (!conflict && !after.decided[GameNumber(g.game)]) continue;
    if (const int at = recorded_at(g.game); at >= 0) order = at;
    // A conflict keeps its own winner, since the disagreement is what check lists; other lines
    // take the winner from after, which may be a corrected one.
    placed.push_back(
        {conflict ? g : RecordedGame{g.game, after.results[g.game.round][g.game.game], 0}, order});
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.order < b.order; });
  std::vector<RecordedGame> games;
  for (const Placed& p : placed) games.push_back(p.game);
  // Line numbers are not compared, as games built here carry 0. An existing file without games
  // equals an empty list, so the test below has a second condition to remove it.
  const bool same =
      std::equal(games.begin(), games.end(), pool.games_file.games.begin(),
                 pool.games_file.games.end(), [](const RecordedGame& a, const RecordedGame& b) {
                   return a.game == b.game && a.winner == b.winner;
                 });
  const bool had_games = pool.games_file.status != GamesFileRead::Status::kMissing;
  if (!same || (games.empty() && had_games)) {
    if (games.empty()) {
      edit.changes.push_back({kGamesFileName, std::nullopt, false});
      edit.review.push_back(std::string(kGamesFileName) + ": removed, no game is left in it");
    } else {
      edit.changes.push_back({kGamesFileName, GamesFileBytes(games), false});
      edit.review.push_back(std::string(kGamesFileName) + ": " +
                            (had_games ? "rewritten, " : "created, ") + IntText(games.size()) +
                            (games.size() == 1 ? " game" : " games") +
                            (moved_from.empty() ? "" : " (" + ListOf(moved_from) + ")"));
    }
  }

  if (entries != history.entries) {
    if (entries.empty())
      edit.changes.push_back({kHistoryFileName, std::nullopt, false});
    else
      edit.changes.push_back({kHistoryFileName, HistoryBytes(entries), false});
    edit.review.push_back(std::string(kHistoryFileName) +
                          ": the results recorded by result, kept as the pool now has them");
  }

  // The final has the last number, kGames. Its points mean nothing without its winner, so
  // FINAL.DAT goes when the final is not decided.
  const bool final_decided = after.decided[kGames];
  if (!final_decided && pool.final_file.status != FinalPointsRead::Status::kMissing) {
    edit.changes.push_back({kFinalFileName, std::nullopt, false});
    edit.review.push_back(std::string(kFinalFileName) +
                          ": removed, the final's points go with the final");
  }
  if (final_decided && through == kRounds &&
      pool.final_file.status == FinalPointsRead::Status::kComplete)
    after.final_points = pool.final_file.points;
}

}  // namespace

// Works in the order of game numbers, so a game is judged after the two that feed it. First the
// choices are applied, then decided games are tested for whether they still stand, then those that
// fell are cleared if clear_later allows it, and last the files are laid out.
ResultsEdit PlanCorrection(std::string_view dir, const DecidedResults& pool,
                           std::vector<GameChoice> choices, bool clear_later) {
  const HistoryRead history = ReadHistory(dir);
  if (std::string problem = PoolProblem(dir, pool, history); !problem.empty())
    return Refuse(Refusal::kPool, problem);
  // The order typed does not matter: when 1.1 and 2.1 are corrected together, 1.1 is applied first
  // and its new winner is then a team of 2.1. Sorting also puts a game named twice side by side
  // for the next loop.
  std::stable_sort(choices.begin(), choices.end(), [](const GameChoice& a, const GameChoice& b) {
    return GameNumber(a.game) < GameNumber(b.game);
  });
  for (size_t i = 1; i < choices.size(); ++i)
    if (choices[i].game == choices[i - 1].game)
      return Refuse(Refusal::kUsage, "game " + GameText(choices[i].game) + " is named twice");

  ResultsEdit edit;
  ResultsAfter& after = edit.after;
  after.results = pool.results;
  after.decided = pool.decided;
  // Each game's winner matched to its teams as the games before it now have them.
  for (const GameChoice& choice : choices) {
    const GameRef& game = choice.game;
    const std::string where = "game " + GameText(game);
    if (!pool.Decided(game))
      return Refuse(Refusal::kUsage, where + " is not decided: record its winner with result " +
                                         GameText(game) + " WINNER, without --correct");
    const std::vector<TeamName> teams = {after.results[game.round - 1][2 * game.game - 1],
                                         after.results[game.round - 1][2 * game.game]};
    const TeamMatch match = MatchTeam(choice.winner, teams, where);
    if (!match.team) return Refuse(Refusal::kUsage, match.error);
    TeamName& winner = after.results[game.round][game.game];
    // Naming the winner a game already has adds no review line, so an empty review after the loop
    // means that nothing changed.
    if (winner == *match.team) continue;
    edit.review.push_back(where + ": " + match.team->str() + " won, not " + winner.str() + " (" +
                          HeldIn(pool, game) + ")");
    winner = *match.team;
  }
  if (edit.review.empty()) return edit;  // nothing to change

  // A decided game stands when its winner came out of a game before it that stands.
  std::array<bool, kGames + 1> stands{};
  // Example: 1.1 goes from A to B, and A had also won 2.1 and 3.1. In 2.1, A is no longer one of
  // the teams. In 3.1, A still matches the winner stored for 2.1 and falls only because 2.1 does
  // not stand, so both name and flag are tested.
  std::vector<std::string> later;
  for (int n = 1; n <= kGames; ++n) {
    if (!after.decided[n]) continue;
    const GameRef game = GameOfNumber(n);
    const Bracket& b = after.results;
    const TeamName& won = b[game.round][game.game];
    if (game.round == 1) {
      stands[n] = won == b[0][2 * game.game - 1] || won == b[0][2 * game.game];
    } else {
      const std::array<int, 2> feeds = Feeds(game);
      stands[n] = (stands[feeds[0]] && won == b[game.round - 1][2 * game.game - 1]) ||
                  (stands[feeds[1]] && won == b[game.round - 1][2 * game.game]);
    }
    if (!stands[n])
      later.push_back("game " + GameText(game) + " (" + won.str() + " won, " + HeldIn(pool, game) +
                      ")");
  }
  // The list names games whose own winner fell. A game that merely loses the other team is found
  // in the clearing pass and shown in its review lines.
  if (!later.empty() && !clear_later)
    return Refuse(Refusal::kLater, "later results depend on the correction: " + ListOf(later) +
                                       "; correct them with it (--and GAME WINNER) or clear "
                                       "them (--clear-later)");

  // Cleared: the games that do not stand, and those whose teams are then not known.
  std::vector<std::string> cleared;
  for (int n = 1; n <= kGames; ++n) {
    if (!after.decided[n]) continue;
    const GameRef game = GameOfNumber(n);
    // after.decided changes as the loop goes, so a cleared game also takes the one it feeds: if
    // 2.1 falls, 3.1 is cleared even when its winner came from 2.2.
    const bool known =
        game.round == 1 || (after.decided[Feeds(game)[0]] && after.decided[Feeds(game)[1]]);
    if (stands[n] && known) continue;
    TeamName& won = after.results[game.round][game.game];
    edit.review.push_back(
        "game " + GameText(game) + ": cleared, " +
        (stands[n] ? "its teams are no longer known" : won.str() + "'s win can no longer stand") +
        " (" + HeldIn(pool, game) + ")");
    after.decided[n] = false;
    won = TeamName();
  }

  // Entries of cleared games go and the rest take the present winners. One left with an old winner
  // would look to PlanUndo like a result the pool no longer holds.
  std::vector<HistoryEntry> entries = history.entries;
  std::erase_if(entries,
                [&after](const HistoryEntry& e) { return !after.decided[GameNumber(e.game)]; });
  for (HistoryEntry& e : entries) e.winner = after.results[e.game.round][e.game.game];
  LayOutFiles(pool, history, std::move(entries), edit);
  return edit;
}

ResultsEdit PlanUndo(std::string_view dir, const DecidedResults& pool) {
  const HistoryRead history = ReadHistory(dir);
  if (std::string problem = PoolProblem(dir, pool, history); !problem.empty())
    return Refuse(Refusal::kPool, problem);
  // The newest result the pool still holds; those after it, which the pool
  // no longer holds (changed by hand or at the console), are dropped with it.
  std::vector<HistoryEntry> entries = history.entries;
  // Example: the history ends with 2.2 and 2.3, and the line of 2.3 was taken out of GAMES.DAT by
  // hand. Then 2.3 is popped and 2.2 is the newest. The loop stops there, without looking at older
  // entries.
  while (!entries.empty()) {
    const HistoryEntry& e = entries.back();
    if (pool.Decided(e.game) && pool.results[e.game.round][e.game.game] == e.winner) break;
    entries.pop_back();
  }
  if (entries.empty())
    return Refuse(Refusal::kUsage, "nothing to undo: " + std::string(kHistoryFileName) +
                                       " holds no result recorded by result that the pool has");
  // A copy, because pop_back destroys the entry while game refers to this one until the end.
  const HistoryEntry newest = entries.back();
  entries.pop_back();
  const GameRef& game = newest.game;
  const std::string where = "game " + GameText(game);
  if (game.round < kRounds) {
    // 2.3 and 2.4 both lead to 3.2, as 4 / 2 and 5 / 2 are both 2 in integers.
    const GameRef next{game.round + 1, (game.game + 1) / 2};
    if (pool.Decided(next))
      return Refuse(Refusal::kUsage, where + " cannot be taken back: game " + GameText(next) +
                                         ", which " + newest.winner.str() +
                                         " played, is decided (" + HeldIn(pool, next) +
                                         "); change " + where + " with --correct");
  }
  // A result still in GAMES.DAT passes this test. It relies on made_round being current, which is
  // why LayOutFiles resets the flag when a round is no longer complete.
  if (game.round <= pool.rounds.through_round && !newest.made_round)
    return Refuse(Refusal::kUsage, where +
                                       " cannot be taken back: " + RoundDataFileName(game.round) +
                                       " holds it, which result did not create (option R at "
                                       "the console wrote it); change it with --correct");
  ResultsEdit edit;
  edit.after.results = pool.results;
  edit.after.decided = pool.decided;
  // Taking back 2.16 after it completed round 2 leaves 15 games there, so LayOutFiles removes
  // ROUND2.DAT and moves them to GAMES.DAT.
  edit.after.decided[GameNumber(game)] = false;
  edit.after.results[game.round][game.game] = TeamName();
  edit.review.push_back(where + ": " + newest.winner.str() +
                        "'s win taken back, the newest result recorded by result (" +
                        HeldIn(pool, game) + ")");
  LayOutFiles(pool, history, std::move(entries), edit);
  return edit;
}

std::string CommitResultsEdit(std::string_view dir,
                              const std::function<ResultsEdit(const DecidedResults&)>& plan,
                              const std::vector<PoolFileChange>& shown) {
  // The plan comes as a function so that it can run again on the pool as read under this lock,
  // which is held until return.
  PoolWrite held(dir);
  if (held.Busy()) return "nothing changed: " + held.BusyMessage();
  const ResultsEdit edit = plan(ReadDecidedResults(dir));
  if (edit.refusal != Refusal::kNone || edit.changes != shown)
    return "nothing changed: another program changed the pool meanwhile; run it again";
  return CommitFileChanges(held, edit.changes);
}
