#include "pool/outlook_input.h"

#include <algorithm>
#include <unordered_map>

#include "pool/picks_file.h"
#include "platform/text.h"
#include "pool/scoring.h"
#include "pool/standings.h"

OutlookInput ReadOutlookInput(std::string_view dir, const PoolBasics& basics) {
  OutlookInput input;
  if (!basics.Usable()) {
    input.problem = basics.results_problem.empty() ? basics.weights_problem : basics.results_problem;
    return input;
  }
  OutlookPool& pool = input.pool;
  const Bracket& results = basics.results.results;
  std::unordered_map<std::string, int16_t> ids;
  for (int s = 1; s <= kFieldSize; ++s) {
    const std::string& name = results[0][s].str();
    auto [at, added] = ids.emplace(name, static_cast<int16_t>(pool.team_names.size()));
    if (added) pool.team_names.push_back(name);
    pool.field[s - 1] = at->second;
  }
  auto id_of = [&ids](std::string_view name) -> int16_t {
    auto at = ids.find(std::string(name));
    return at == ids.end() ? -1 : at->second;
  };
  pool.results_through_round = std::max(0, basics.results.through_round);
  int game = 0;
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g, ++game) {
      if (r <= pool.results_through_round) pool.winners[game] = id_of(results[r][g].str());
    }
  }
  for (int r = 1; r <= kRounds; ++r) pool.weights[r] = basics.weights.weights[r];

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
      OutlookEntry& out = pool.entries.emplace_back();
      out.name = std::string(entry[0]);
      for (int p = 0; p < kGames; ++p) out.picks[p] = id_of(Scorer::PickText(entry[p + 1]));
    }
  }
  if (reader.Failure()) input.problem = IoProblem(*reader.Failure());
  return input;
}
