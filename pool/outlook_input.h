// outlook_input.h: the pool in a directory as the outlook engine takes it:
// teams as ids, each entry's picks as the ids of the teams they name,
// compared exactly as the standings compare them (cut to 19, quotes
// stripped). Nothing is printed. Cost: one pass over TOURNIX.DAT; memory: an
// entry's name and 63 ids per entry.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/text_file.h"
#include "pool/decided_games.h"
#include "pool/outlook.h"
#include "pool/pool_problems.h"

struct OutlookInput {
  OutlookPool pool;
  std::string problem;  // why the outlook cannot be computed; empty when it can
};

// `basics` as ReadPoolBasics gives them for `dir`; the games of GAMES.DAT
// beyond the round files are decided too when it reads well.
OutlookInput ReadOutlookInput(std::string_view dir, const PoolBasics& basics);

// The pool's teams by name, for a reader of TOURNIX.DAT of its own (one that
// also scores each entry in the same pass).
class OutlookTeams {
 public:
  // Fills the field, the team names, the decided games and the weights of
  // `pool` (not its entries) from a pool read without failure; with
  // `decided`, its games beyond the round files are decided too.
  OutlookTeams(const PoolResults& results, const RoundWeights& weights, OutlookPool& pool,
               const DecidedResults* decided = nullptr);
  // A whole entry (kEntryLines lines, the player line first) as the engine
  // takes it. Safe on several threads at once.
  OutlookEntry EntryOf(const LineSpan& entry) const;

 private:
  int16_t IdOf(std::string_view name) const;
  std::unordered_map<std::string, int16_t> ids_;
};
