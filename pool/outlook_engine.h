// outlook_engine.h: the parts of the outlook engine that ComputeOutlook and
// MergeOutlook (outlook.h) put together, each in a file of its own:
// outlook_walk.cpp enumerates every outcome, outlook_simulation.cpp samples
// tournaments, outlook_can_win.cpp searches for a first place that no sample
// showed, outlook_merge.cpp turns the integer results into the chances and
// merges shards. Nothing outside the engine includes it.
#pragma once

#include "pool/outlook.h"
#include "pool/outlook_plan.h"
#include "pool/outlook_tally.h"

// The exact run of part options.shard_index of options.shard_count: every
// outcome of its share of the walk's tasks.
OutlookTally WalkOutlook(const OutlookPlan& plan, const OutlookOptions& options);
// The simulation of part options.shard_index of options.shard_count: its
// share of options.tournaments, each tournament drawn from the seed and its
// number alone.
OutlookTally SimulateOutlook(const OutlookPlan& plan, const OutlookOptions& options);
// Sets OutlookEntryResult::search of every entry of `result` that no sample
// put first: kYes, kNo, or kUnknown when options.can_win_budget ran out.
void SearchCanWin(const OutlookPlan& plan, const OutlookOptions& options, OutlookResult* result);
// Fills what follows from the counts and masses: can_win, the chances, the
// simulation's margins, the rooting guide's chances.
void FinishOutlook(OutlookResult* result);
