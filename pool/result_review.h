// result_review.h: the part of a results change's review that the change
// itself does not know: the standings it changes, entry by entry, as the
// standings' data rank them before and after. `tournix-pool result
// --correct` prints these lines and the manager's web pages show them.
// Nothing is printed. Cost: two standings passes over TOURNIX.DAT.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pool/decided_games.h"
#include "pool/result_correction.h"

struct StandingsReview {
  std::vector<std::string> lines;  // a heading, then a line for each entry that changes
  std::string problem;             // why the standings cannot be made (the lines are empty)
};
// What going from `pool` to `after` does to the standings of `dir`: "line
// 65, Pat [131]: score 10 -> 12, max possible 150 -> 140, rank 3 -> 2" for
// each entry whose score, max possible or rank changes; a pool without
// TOURNIX.DAT says it has no entries yet.
StandingsReview ReviewStandingsChanges(std::string_view dir, const DecidedResults& pool,
                                       const ResultsAfter& after);
