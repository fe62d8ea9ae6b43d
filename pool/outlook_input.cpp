/*
 * Turns a pool directory into the numeric form the outlook engine works on, with team names
 * replaced by small ids. The team table has to be built before the entries are read: it fills the
 * pool's field, winners and weights, and each pick is then looked up in it. Entries arrive in
 * batches and are appended to that same pool. A failure comes back as problem text, and entries
 * read before it stay in the pool.
 */
#include "pool/outlook_input.h"

#include <algorithm>

#include "platform/text.h"
#include "pool/picks_file.h"
#include "pool/scoring.h"
#include "pool/standings.h"

OutlookTeams::OutlookTeams(const PoolResults& read, const RoundWeights& weights, OutlookPool& pool,
                           const DecidedResults* decided) {
  const Bracket& results = read.results;
  for (int s = 1; s <= kFieldSize; ++s) {
    const std::string& name = results[0][s].str();
    // The next free id is the current size of team_names, so an id is also its name's index there.
    // A name met again keeps its first id and adds nothing, so both field slots share one id.
    auto [at, added] = ids_.emplace(name, static_cast<int16_t>(pool.team_names.size()));
    if (added) pool.team_names.push_back(name);
    pool.field[s - 1] = at->second;
  }
  pool.results_through_round = std::max(0, read.through_round);
  int game = 0;
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g, ++game) {
      // winners counts games from 0 but decided->decided from 1, hence game + 1: the first game is
      // winners[0] and decided[1].
      if (r <= pool.results_through_round) {
        pool.winners[game] = IdOf(results[r][g].str());
      } else if (decided && decided->decided[game + 1]) {
        pool.decided[game] = true;
        pool.winners[game] = IdOf(decided->results[r][g].str());
      }
    }
  }
  for (int r = 1; r <= kRounds; ++r) pool.weights[r] = weights[r];
  if (decided) pool.final_points = decided->final_points;
}

int16_t OutlookTeams::IdOf(std::string_view name) const {
  auto at = ids_.find(std::string(name));
  // Ids start at 0, so -1 for an unknown name can't equal a team's id.
  return at == ids_.end() ? -1 : at->second;
}

OutlookEntry OutlookTeams::EntryOf(const LineSpan& entry) const {
  OutlookEntry out;
  out.name = std::string(entry[0]);
  for (int p = 0; p < kGames; ++p) out.picks[p] = IdOf(Scorer::PickText(entry[p + 1]));
  return out;
}

OutlookInput ReadOutlookInput(std::string_view dir, const PoolBasics& basics) {
  OutlookInput input;
  if (!basics.Usable()) {
    input.problem =
        basics.results_problem.empty() ? basics.weights_problem : basics.results_problem;
    return input;
  }
  OutlookPool& pool = input.pool;
  const DecidedResults decided = ReadDecidedResults(dir);
  // Decided games are used only if both kinds of failure are absent; otherwise the round files
  // alone settle games.
  const bool counted = !decided.RoundsFailed() && !decided.FilesFailed();
  const OutlookTeams teams(basics.results, basics.weights.weights, pool,
                           counted ? &decided : nullptr);
  EntryReader reader;
  if (int code = reader.Open(dir); code != 0) {
    input.problem = "Not able to open file containing picks (error " + IntText(code) + ").";
    return input;
  }
  for (LineSpan lines = reader.Next(); !lines.empty(); lines = reader.Next()) {
    for (size_t i = 0; i < lines.size(); i += kEntryLines) {
      const LineSpan entry = lines.Sub(i, std::min(kEntryLines, lines.size() - i));
      if (entry.size() < kEntryLines) {
        input.problem = ShortEntryProblem(StandingNameOf(entry[0]));
        return input;
      }
      pool.entries.push_back(teams.EntryOf(entry));
    }
  }
  // An empty batch ends the loop without telling why, so a read failure has to be asked for
  // afterwards.
  if (reader.Failure()) input.problem = IoProblem(*reader.Failure());
  return input;
}
