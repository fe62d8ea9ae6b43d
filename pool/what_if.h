// what_if.h: the outlook's pool with the winners of some games left fixed by
// hand ("what if Houston wins game 2.1?"), for `outlook --if` and the site's
// what-if page. A fixed game is decided in the pool the engine takes
// (OutlookPool::decided and winners); fixing a game also fixes every game
// its winner must have won on the way (its earlier games), and nothing else.
//
// A fix names its game as game_syntax.h reads it and its winner among the
// teams that start below that game, matched as MatchTeam matches. A winner
// already out, a game already decided with another winner, and two fixes that
// need different winners of one game are problems, each a line naming the
// fixes; then there is no fixed pool. Nothing is printed. Cost: linear in the
// fixes times the rounds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pool/outlook.h"

// One fix as the pool's terms give it: the game (0..62, file order) and the
// field slot (0..63) of the team that wins it.
struct WhatIfFix {
  int game = 0;
  int slot = 0;
  friend bool operator==(const WhatIfFix&, const WhatIfFix&) = default;
};

struct WhatIfParse {
  std::optional<WhatIfFix> fix;
  std::string error;  // why `text` is no fix, when `fix` is empty
};
// "GAME=WINNER" ("2.1=Houston", "33=hou") in `pool`.
WhatIfParse ParseWhatIfFix(std::string_view text, const OutlookPool& pool);
// GAME and WINNER given apart (the site's form).
WhatIfParse MatchWhatIfFix(std::string_view game, std::string_view winner, const OutlookPool& pool);

struct WhatIf {
  // Every game the fixes decide, their earlier games included, in game
  // order: the one form of the fixes (equal for fixes that decide the same).
  std::vector<WhatIfFix> fixed;
  OutlookPool pool;                   // `pool` with those games decided
  std::vector<std::string> problems;  // empty when the fixes hold together
};
// `pool` with `fixes` applied in order. Fixing a game that is decided with
// the same winner changes nothing.
WhatIf ApplyWhatIf(const OutlookPool& pool, const std::vector<WhatIfFix>& fixes);

// "2.1=Houston": a fix in the words ParseWhatIfFix reads back.
std::string WhatIfFixText(const WhatIfFix& fix, const OutlookPool& pool);
// Whether `game` is decided in `pool`: a game of a whole round decided, or
// one of pool.decided.
bool GameDecidedIn(const OutlookPool& pool, int game);
// The field slot of the winner of `game` in `pool`: the team that starts
// below it and won it and every game on the way; -1 when it is not decided.
int WinnerSlotOf(const OutlookPool& pool, int game);
