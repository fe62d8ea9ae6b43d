/*
 * Scores the picks file twice, once with the pool's present results and once with those after a
 * change, and lists the entries whose standing differs. StandingsOf makes one such pass and files
 * its rows by position in the picks file, so that ReviewStandingsChanges can compare the two
 * passes row by row. The first problem met ends the review with its text and no lines.
 */
#include "pool/result_review.h"

#include <optional>

#include "platform/directory.h"
#include "platform/text.h"
#include "pool/picks_file.h"
#include "pool/pool_files.h"
#include "pool/pool_problems.h"
#include "pool/scoring.h"
#include "pool/standings_detail.h"
#include "pool/weights.h"

namespace {

// Every entry's standing as the data of `standings` give it, by file index.
struct EntryStanding {
  int32_t score = 0;
  int32_t max_possible = 0;
  int64_t rank = 0;
};
struct PoolStandings {
  std::vector<EntryStanding> entries;
  std::vector<std::string> names;  // the player lines
};

// Returns nullopt exactly when `problem` is set; a pass that succeeds leaves it empty.
std::optional<PoolStandings> StandingsOf(std::string_view dir, const Bracket& results,
                                         int through_round,
                                         const std::array<bool, kGames + 1>& decided,
                                         const RoundWeights& weights,
                                         std::optional<int64_t> final_points,
                                         std::string& problem) {
  const Scorer scorer(results, through_round, weights, decided);
  StandingsDetail detail = ScorePicksFileInDetail(dir, scorer, true);
  problem = StandingsPassProblem(dir, detail.pass);
  if (!problem.empty()) return std::nullopt;
  // The order and ranks of the standings' data (standings --format csv).
  const std::vector<int64_t> ranks = OrderAndRank(detail, final_points);
  const Standings& standings = detail.pass.standings;
  PoolStandings out;
  out.entries.resize(standings.size());
  out.names.resize(standings.size());
  // Here n is a place in the ranking and i the entry's index in the file. If Order()[0] is 7,
  // ranks[0] belongs to entry 7 and is stored there; storing by n would compare different entries
  // once the order changes.
  for (size_t n = 0; n < standings.size(); ++n) {
    const uint32_t i = standings.Order()[n];
    out.entries[i] = {standings[i].Score, standings[i].MaxPossible, ranks[n]};
    out.names[i] = std::string(detail.PlayerLine(i));
  }
  return out;
}

}  // namespace

StandingsReview ReviewStandingsChanges(std::string_view dir, const DecidedResults& pool,
                                       const ResultsAfter& after) {
  StandingsReview review;
  // A pool without entries is a normal state, so it gets a line and `problem` stays empty.
  if (!FileExists(PoolFilePath(dir, kPicksFileName))) {
    review.lines = {"Standings: no entries yet (no " + std::string(kPicksFileName) + ")"};
    return review;
  }
  // Read once for both passes, so a difference cannot come from the weights.
  const WeightsRead weights = ReadWeights(dir);
  if (weights.status != WeightsRead::Status::kComplete) {
    review.problem = WeightsFileProblem(dir, weights);
    return review;
  }
  const std::optional<PoolStandings> before =
      StandingsOf(dir, pool.results, pool.rounds.through_round, pool.decided, weights.weights,
                  pool.final_points, review.problem);
  if (!before) return review;
  const std::optional<PoolStandings> now =
      StandingsOf(dir, after.results, after.through_round, after.decided, weights.weights,
                  after.final_points, review.problem);
  if (!now) return review;
  std::vector<std::string>& lines = review.lines;
  // The picks file is read anew by each pass, so the counts may differ; the shorter one bounds the
  // loop.
  for (size_t i = 0; i < before->entries.size() && i < now->entries.size(); ++i) {
    const EntryStanding& b = before->entries[i];
    const EntryStanding& a = now->entries[i];
    // The rank is compared as well because it can move while the entry's own score stays, when
    // others pass it.
    if (b.score == a.score && b.max_possible == a.max_possible && b.rank == a.rank) continue;
    lines.push_back("  line " + IntText(static_cast<int64_t>(i * kEntryLines + 1)) + ", " +
                    before->names[i] + ": score " + IntText(b.score) + " -> " + IntText(a.score) +
                    ", max possible " + IntText(b.max_possible) + " -> " + IntText(a.max_possible) +
                    ", rank " + IntText(b.rank) + " -> " + IntText(a.rank));
  }
  // Counted before the heading goes in, which would otherwise count itself: 3 changed entries of
  // 20 give "(3 of 20 entries)".
  const std::string count = IntText(static_cast<int64_t>(lines.size()));
  lines.insert(lines.begin(), lines.empty()
                                  ? "Standings: none changes"
                                  : "Standings that change (" + count + " of " +
                                        IntText(static_cast<int64_t>(before->entries.size())) +
                                        " entries):");
  return review;
}
