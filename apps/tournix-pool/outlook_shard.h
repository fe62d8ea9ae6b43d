// outlook_shard.h: the shard files of `outlook --shard` / `--merge`: one
// part of a run with its exact integers, written and read from one list of
// fields, and checked on reading: every count in its range and the counts
// of the part consistent with each other, so a damaged or hand-edited file
// is refused rather than merged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pool/outlook.h"
#include "pool/what_if.h"

// One shard file: the pool's content hash, the options that change the
// answer, and the engine's part with its exact integers.
struct OutlookShard {
  std::string pool_hash;        // hex SHA-256, see PoolContentHash
  bool rooting = false;         // computed with --next
  std::vector<double> ratings;  // by team id, the ratings model only
  // The games fixed by --if (ApplyWhatIf's `fixed`, in game order): written
  // as {"game": 1..63, "slot": 1..64}, the winner's field slot.
  std::vector<WhatIfFix> fixes;
  OutlookResult result;  // a part: shard_index of shard_count
};

// The most parts one run may be split into (--shard K/N: N at most this).
constexpr int kOutlookMaxShards = 1 << 20;

// The shard as one line of JSON and a line end.
std::string OutlookShardJson(const OutlookShard& shard);
// False with a reason when `text` is not a whole shard file: not one, a
// field missing, of the wrong kind or out of range, or counts of the part
// that cannot all hold (an entry first in more outcomes than the part
// counts, a mass above the part's whole mass, ...).
bool ParseOutlookShard(std::string_view text, OutlookShard* shard, std::string* error);
