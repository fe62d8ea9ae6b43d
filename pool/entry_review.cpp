/*
 * Plans a change to one entry of the picks file and words its review; nothing is written here.
 * Planning reads the file, finds the entry and builds the complete new bytes in memory. The review
 * takes that plan with the same request, and for a removal scores the pool from disk to place the
 * entry. The two calls share no state but the plan the caller passes on.
 */
#include "pool/entry_review.h"

#include "platform/text.h"
#include "pool/entry_edit.h"
#include "pool/picks_file.h"
#include "pool/pool_files.h"
#include "pool/pool_problems.h"
#include "pool/scoring.h"
#include "pool/standings.h"

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "rank 3 of 12 in the standings after round 2 (45 points, 120 possible)",
// as option P ranks it; the reason when the standings cannot be made.
std::string RankText(std::string_view dir, int64_t entry) {
  const PoolBasics basics = ReadPoolBasics(dir);
  // Only one reason is given: a problem with the results hides one with the weights.
  if (!basics.Usable()) {
    return "no standings: " +
           (basics.results_problem.empty() ? basics.weights_problem : basics.results_problem);
  }
  const Scorer scorer(basics.results.results, basics.results.through_round, basics.weights.weights);
  const StandingsPass pass = ScorePicksFile(dir, scorer);
  if (pass.open_code != 0 || pass.io || pass.short_entry)
    return "no standings: " + std::string(kPicksFileName) + " could not be scored";
  // `ranks` runs parallel to `order`: position n in both is the n-th place, while `order[n]` is
  // the entry's index in the file, which also indexes the standings.
  const std::vector<int64_t> ranks = StandingRanks(pass.standings);
  const std::vector<uint32_t>& order = pass.standings.Order();
  for (size_t n = 0; n < order.size(); ++n) {
    if (order[n] != entry) continue;
    const StandingEntry& standing = pass.standings[order[n]];
    const int through = basics.results.through_round;
    return "rank " + IntText(ranks[n]) + " of " + IntText(static_cast<long long>(order.size())) +
           " in the standings " +
           (through == 0 ? std::string("before round 1") : "after round " + IntText(through)) +
           " (" + IntText(standing.Score) + " points, " + IntText(standing.MaxPossible) +
           " possible)";
  }
  return "no standings";
}

}  // namespace

EntryEditPlan PlanEntryEdit(std::string_view dir, const EntryEditRequest& request) {
  EntryEditPlan plan;
  const std::string file = PoolPath(dir, kPicksFileName);
  PicksFileText text;
  if (const int code = ReadPicksFileText(dir, text); code != 0) {
    plan.refusal = EntryEditPlan::Refusal::kPool;
    plan.error = file + ": Not able to open file containing picks (error " + IntText(code) + ").";
    return plan;
  }
  // Checked before the lookup, so a short last entry refuses the edit whichever entry was named.
  if (!text.Whole()) {
    const int64_t last = text.Entries() - 1;
    plan.refusal = EntryEditPlan::Refusal::kPool;
    plan.error = file + ":" + IntText(PlayerLineNumber(last)) + ": " +
                 ShortEntryProblem(StandingNameOf(text.PlayerLine(last)));
    return plan;
  }
  // A line wins when both are given; with neither, `*request.player` would dereference an empty
  // optional.
  const EntryLookup lookup = request.line ? FindEntryAtLine(text, *request.line, file)
                                          : FindEntryOfPlayer(text, *request.player, file);
  if (!lookup.entry) {
    plan.refusal = EntryEditPlan::Refusal::kUsage;
    plan.error = lookup.error;
    return plan;
  }
  plan.entry = *lookup.entry;
  plan.entries = text.Entries();
  plan.old_player = std::string(text.PlayerLine(plan.entry));
  // A removal is decided first, so `to` is ignored for it.
  if (request.remove) {
    plan.bytes = WithoutEntry(text, plan.entry);
  } else if (plan.old_player == request.to) {
    // `bytes` stays empty here, so a caller must test `unchanged` before writing it.
    plan.unchanged = true;
  } else {
    plan.bytes = WithPlayerLine(text, plan.entry, request.to);
  }
  return plan;
}

std::vector<std::string> EntryEditReview(std::string_view dir, const EntryEditRequest& request,
                                         const EntryEditPlan& plan) {
  const int64_t line = PlayerLineNumber(plan.entry);
  if (!request.remove) {
    return {"Change the player line of the entry at line " + IntText(line) + " of " +
                kPicksFileName + ":",
            "  " + Quoted(plan.old_player) + " -> " + Quoted(request.to)};
  }
  // The index counts from 0: with 12 entries, removing index 2 leaves 12 - 2 - 1 = 9 after it.
  const int64_t after = plan.entries - plan.entry - 1;
  std::string moves = "  lines " + IntText(line) + " to " + IntText(line + kEntryLines - 1) + " go";
  if (after > 0)
    moves += "; the " + (after == 1 ? std::string("entry") : IntText(after) + " entries") +
             " after it move up " + IntText(kEntryLines) + " lines";
  return {
      "Remove from " + std::string(kPicksFileName) + " the entry at line " + IntText(line) + ":",
      "  " + Quoted(plan.old_player) + ", " + RankText(dir, plan.entry), moves};
}
