// outlook_input.h: the pool in a directory as the outlook engine takes it:
// teams as ids, each entry's picks as the ids of the teams they name,
// compared exactly as the standings compare them (cut to 19, quotes
// stripped). Nothing is printed. Cost: one pass over TOURNIX.DAT; memory: an
// entry's name and 63 ids per entry.
#pragma once

#include <string>
#include <string_view>

#include "pool/outlook.h"
#include "pool/pool_problems.h"

struct OutlookInput {
  OutlookPool pool;
  std::string problem;  // why the outlook cannot be computed; empty when it can
};

// `basics` as ReadPoolBasics gives them for `dir`.
OutlookInput ReadOutlookInput(std::string_view dir, const PoolBasics& basics);
