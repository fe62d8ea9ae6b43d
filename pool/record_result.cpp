/*
 * Works out which of the pool's files one game's winner changes, with review lines for the user,
 * then writes those changes. PlanResult checks the game against the decided results, adds the
 * winner to a copy of them and derives the round files, GAMES.DAT and the history from that copy.
 * CommitResult takes the pool's lock, plans again from a fresh read and goes on only if the
 * changes equal those shown. CommitFileChanges passes them to one PoolChange and turns a failure
 * code into words.
 */
#include "pool/record_result.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/text.h"
#include "pool/pool_write.h"
#include "pool/result_history.h"

namespace {

// Starts from an empty plan, so changes and review lines gathered before a late refusal do not
// reach the caller.
ResultPlan Refuse(ResultPlan::Refusal refusal, std::string error) {
  ResultPlan plan;
  plan.refusal = refusal;
  plan.error = std::move(error);
  return plan;
}

// "2.1, 2.2 and 2.4".
std::string GameList(const std::vector<GameRef>& games) {
  std::string list;
  for (size_t i = 0; i < games.size(); ++i) {
    if (i > 0) list += i + 1 == games.size() ? " and " : ", ";
    list += GameText(games[i]);
  }
  return list;
}

bool RoundComplete(const std::array<bool, kGames + 1>& decided, int round) {
  for (int g = 1; g <= GamesInRound(round); ++g)
    if (!decided[GameNumber({round, g})]) return false;
  return true;
}

// The final's points alone, for a final decided already.
ResultPlan PlanFinalPoints(const DecidedResults& pool, int64_t points) {
  // An empty plan without a refusal is a success with nothing to write: entering 135 again after
  // 135 passes, while 140 is refused.
  if (pool.final_file.status == FinalPointsRead::Status::kComplete) {
    if (pool.final_file.points == points) return ResultPlan();  // nothing to change
    return Refuse(ResultPlan::Refusal::kUsage, "the final's total points are recorded already: " +
                                                   IntText(pool.final_file.points) + " in " +
                                                   kFinalFileName);
  }
  ResultPlan plan;
  plan.changes.push_back({kFinalFileName, FinalPointsBytes(points), false});
  plan.review.push_back(std::string(kFinalFileName) + ": the final's total points, " +
                        IntText(points));
  return plan;
}

}  // namespace

ResultPlan PlanResult(std::string_view dir, const DecidedResults& pool, const GameRef& game,
                      std::string_view winner, std::optional<int64_t> points) {
  using Refusal = ResultPlan::Refusal;
  if (pool.RoundsFailed()) return Refuse(Refusal::kPool, "the round files have errors");
  // A conflict stays for check to list; it stops no later result.
  if (const std::string problem = DecidedFilesProblem(dir, pool); !problem.empty())
    return Refuse(Refusal::kPool, problem);
  const std::string where = "game " + GameText(game);
  if (points && game.round != kRounds)
    return Refuse(Refusal::kUsage, "--points is the final's total points: it goes with game 6.1");
  if (!pool.TeamsKnown(game)) {
    // The games whose winners meet here and that are still open: for 4.1 the candidates are 3.1
    // and 3.2 (2 * 1 - 1 and 2 * 1).
    std::vector<GameRef> before;
    for (const GameRef& g :
         {GameRef{game.round - 1, 2 * game.game - 1}, GameRef{game.round - 1, 2 * game.game}})
      if (!pool.Decided(g)) before.push_back(g);
    return Refuse(Refusal::kUsage, where + " is not under way: its teams are not known until " +
                                       (before.size() == 1 ? "game " : "games ") +
                                       GameList(before) + (before.size() == 1 ? " is" : " are") +
                                       " decided");
  }
  const std::vector<TeamName> teams = {pool.FirstTeam(game), pool.SecondTeam(game)};
  // Matched before the decided check because a decided final still accepts its points when its
  // winner is named with them. A failed match is reported after that check, so a decided game is
  // called decided whatever was typed.
  const TeamMatch match = MatchTeam(winner, teams, where);
  if (pool.Decided(game)) {
    const TeamName& decided = pool.results[game.round][game.game];
    const std::string held = game.round <= pool.rounds.through_round ? RoundDataFileName(game.round)
                                                                     : std::string(kGamesFileName);
    if (points && match.team && *match.team == decided) return PlanFinalPoints(pool, *points);
    return Refuse(Refusal::kUsage, where + " is not under way: it is decided, " + decided.str() +
                                       " won (" + held + ")");
  }
  if (!match.team) return Refuse(Refusal::kUsage, match.error);

  ResultPlan plan;
  const TeamName& won = *match.team;
  const TeamName& lost = won == teams[0] ? teams[1] : teams[0];
  plan.review.push_back(where + ": " + won.str() + " won against " + lost.str());
  if (points) {
    plan.changes.push_back({kFinalFileName, FinalPointsBytes(*points), false});
    plan.review.push_back(std::string(kFinalFileName) + ": the final's total points, " +
                          IntText(*points));
  }
  // Copies, as the pool stays as it was read. The new result has to be in them before rounds are
  // tested, or the last game of a round would not complete it.
  std::array<bool, kGames + 1> decided = pool.decided;
  Bracket results = pool.results;
  decided[GameNumber(game)] = true;
  results[game.round][game.game] = won;
  // The rounds that are complete now, each with its round file.
  int through = pool.rounds.through_round;
  while (through < kRounds && RoundComplete(decided, through + 1)) {
    ++through;
    std::vector<TeamName> winners(results[through].begin() + 1,
                                  results[through].begin() + 1 + GamesInRound(through));
    // The true asks for a file that does not exist yet, so a round file made by another program
    // meanwhile stops the commit instead of being overwritten.
    plan.changes.push_back({RoundDataFileName(through), RoundFileBytes(winners), true});
    plan.review.push_back(
        RoundDataFileName(through) + ": created, the " +
        (GamesInRound(through) == 1 ? "winner" : IntText(GamesInRound(through)) + " winners") +
        " of round " + IntText(through));
  }
  // GAMES.DAT keeps the games beyond the round files and the conflicts.
  std::vector<RecordedGame> kept;
  // Example: when 2.16 completes round 2, through goes from 1 to 2. The recorded games 2.1 to 2.15
  // are dropped, a recorded 3.1 is kept, and a conflict is kept whatever its round.
  std::vector<GameRef> dropped;
  for (const RecordedGame& g : pool.games_file.games) {
    if (g.game == game) {  // a line of this game that fitted no game: the new one replaces it
      plan.review.push_back(std::string(kGamesFileName) + ": line " + IntText(g.line) + " (" +
                            where + ", " + g.winner.str() + ") replaced");
      continue;
    }
    const bool conflict =
        std::any_of(pool.conflicts.begin(), pool.conflicts.end(),
                    [&g](const GameConflict& c) { return c.recorded.game == g.game; });
    if (conflict || g.game.round > through) {
      kept.push_back(g);
    } else {
      dropped.push_back(g.game);
    }
  }
  // A game that completed its round is in the new round file already, so it is not added here.
  if (game.round > through) {
    kept.push_back({game, won, 0});
    int done = 0;
    for (int g = 1; g <= GamesInRound(game.round); ++g)
      done += decided[GameNumber({game.round, g})];
    plan.review.push_back(std::string(kGamesFileName) + ": " + where + " added (round " +
                          IntText(game.round) + ": " + IntText(done) + " of " +
                          IntText(GamesInRound(game.round)) + " games decided)");
  }
  if (!dropped.empty())
    plan.review.push_back(std::string(kGamesFileName) + ": " +
                          (dropped.size() == 1 ? "game " : "games ") + GameList(dropped) +
                          " dropped, the round files hold them");
  const bool had_file = pool.games_file.status != GamesFileRead::Status::kMissing;
  if (!kept.empty()) {
    plan.changes.push_back({kGamesFileName, GamesFileBytes(kept), false});
  } else if (had_file) {
    plan.changes.push_back({kGamesFileName, std::nullopt, false});
    plan.review.push_back(std::string(kGamesFileName) + ": removed, no game is left in it");
  }
  // Comes last because it needs the final value of through, to say whether this game's round is
  // complete. A problem here gives up the whole plan.
  if (std::string problem = AddResultToHistory(dir, game, won, through >= game.round, plan.changes);
      !problem.empty())
    return Refuse(Refusal::kPool, problem);
  return plan;
}

std::string CommitResult(std::string_view dir, const GameRef& game, std::string_view winner,
                         std::optional<int64_t> points, const std::vector<PoolFileChange>& shown) {
  // The lock is held until return, so the pool read for the second plan is the one the changes are
  // written to.
  PoolWrite held(dir);
  if (held.Busy()) return "nothing changed: " + held.BusyMessage();
  const ResultPlan plan = PlanResult(dir, ReadDecidedResults(dir), game, winner, points);
  // Names, contents, create flags and order all count. If another game was recorded in GAMES.DAT
  // meanwhile, its planned bytes differ and the user has to agree again.
  if (plan.refusal != ResultPlan::Refusal::kNone || plan.changes != shown)
    return "nothing changed: another program changed the pool meanwhile; run it again";
  return CommitFileChanges(held, plan.changes);
}

std::string CommitFileChanges(const PoolWrite& held, const std::vector<PoolFileChange>& changes) {
  PoolChange change(held.Dir());
  for (const PoolFileChange& c : changes) {
    // Absent bytes mean removal and are tested first, since the other branches dereference them.
    if (!c.bytes) {
      change.Remove(c.name);
    } else if (c.create) {
      change.Create(c.name, *c.bytes);
    } else {
      change.Replace(c.name, *c.bytes);
    }
  }
  const int code = change.Commit(held);
  return code == 0 ? std::string() : CommitFailure(held.Dir(), code);
}

std::string CommitFailure(std::string_view dir, int code) {
  // The plans set create for round files alone, hence the wording. A pending change is already
  // committed, so it must not fall through to the message that nothing changed.
  if (code == kDosFileExists)
    return "nothing changed: another program made a round file meanwhile; run it again";
  if (PoolChangePending(dir))
    return "the change is made, but a file could not be put in place (error " + IntText(code) +
           "): the next writer of the pool finishes it";
  return "nothing changed: a file could not be written (error " + IntText(code) + ")";
}
