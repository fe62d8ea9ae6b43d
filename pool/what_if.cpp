/*
 * Turns typed fixes into game indices and field slots, then decides the games they imply in a copy
 * of the pool. The bracket is plain arithmetic: in round r the team of slot s plays the game at
 * offset s >> r, and game j covers the slots from j << r up to, but not including, (j + 1) << r.
 * Parsing looks for the winner among those slots, and ApplyWhatIf climbs the slot's path from
 * round 1. An entry of pool.winners is read only once GameDecidedIn holds for its game.
 */
#include "pool/what_if.h"

#include <array>

#include "pool/game_syntax.h"

namespace {

// The game of round r that the team of field slot s plays, if it gets there.
int GameOfSlot(int slot, int round) { return FirstGameOfRound(round) + (slot >> round); }

const std::string& SlotName(const OutlookPool& pool, int slot) {
  return pool.team_names[pool.field[slot]];
}

// An id outside the team list, such as the -1 of an open game, gives "?" instead of an index out
// of range.
std::string NameOf(const OutlookPool& pool, int16_t id) {
  return id >= 0 && static_cast<size_t>(id) < pool.team_names.size() ? pool.team_names[id] : "?";
}

// Indices start at 0 and game numbers at 1, hence the + 1: index 49 is game 50, which is 3.2.
std::string GameWords(int game) { return "game " + GameText(GameOfNumber(game + 1)); }

// The first decided game up to round `through` that slot's team lost; -1 when none.
int LostGame(const OutlookPool& pool, int slot, int through) {
  for (int r = 1; r <= through; ++r) {
    const int g = GameOfSlot(slot, r);
    if (GameDecidedIn(pool, g) && pool.winners[g] != pool.field[slot]) return g;
  }
  return -1;
}

}  // namespace

bool GameDecidedIn(const OutlookPool& pool, int game) {
  return RoundOfGame(game) <= pool.results_through_round || pool.decided[game];
}

int WinnerSlotOf(const OutlookPool& pool, int game) {
  const int round = RoundOfGame(game), j = game - FirstGameOfRound(round);
  if (!GameDecidedIn(pool, game)) return -1;
  // For game 2.2, j is 1 and the slots are 4 to 7. Once the game is decided, every team but its
  // winner has lost it or an earlier one.
  for (int s = j << round; s < (j + 1) << round; ++s)
    if (LostGame(pool, s, round) < 0) return s;
  return -1;
}

WhatIfParse MatchWhatIfFix(std::string_view game_text, std::string_view winner,
                           const OutlookPool& pool) {
  WhatIfParse parse;
  const GameParse game = ParseGame(game_text);
  if (!game.game) {
    parse.error = game.error;
    return parse;
  }
  const int g = GameIndex(game.game->round, game.game->game);
  const int round = game.game->round, j = game.game->game - 1;
  std::vector<TeamName> teams;
  for (int s = j << round; s < (j + 1) << round; ++s) teams.emplace_back(SlotName(pool, s));
  const TeamMatch match = MatchTeam(winner, teams, GameWords(g));
  if (!match.team) {
    parse.error = match.error;
    return parse;
  }
  // Equal names under one game: the one still in, else the first.
  int slot = -1;
  for (int s = j << round; s < (j + 1) << round; ++s) {
    if (match.team->str() != SlotName(pool, s)) continue;
    // A later slot replaces the chosen one only if the chosen team is out and the later one is
    // not.
    if (slot < 0 || (LostGame(pool, slot, round) >= 0 && LostGame(pool, s, round) < 0)) slot = s;
  }
  parse.fix = WhatIfFix{g, slot};
  return parse;
}

WhatIfParse ParseWhatIfFix(std::string_view text, const OutlookPool& pool) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    WhatIfParse parse;
    parse.error = "\"" + std::string(text) + "\" is not GAME=WINNER (such as 2.1=Houston)";
    return parse;
  }
  // Splits at the first '=', so a further one belongs to the winner's name.
  return MatchWhatIfFix(text.substr(0, eq), text.substr(eq + 1), pool);
}

std::string WhatIfFixText(const WhatIfFix& fix, const OutlookPool& pool) {
  return GameText(GameOfNumber(fix.game + 1)) + "=" + SlotName(pool, fix.slot);
}

WhatIf ApplyWhatIf(const OutlookPool& pool, const std::vector<WhatIfFix>& fixes) {
  WhatIf w;
  std::array<int, kGames> by;  // the fix that first decided each game, -1 none
  by.fill(-1);
  std::array<int, kGames> slot_of{};
  for (size_t i = 0; i < fixes.size(); ++i) {
    // With only round 1 decided and won by slot 4, the fix 3.1 for slot 4 skips round 1, then
    // takes index 33 (2.2) and index 48 (3.1).
    const WhatIfFix& fix = fixes[i];
    const std::string text = WhatIfFixText(fix, pool);
    const std::string& team = SlotName(pool, fix.slot);
    // The fix's game and every game its team must win on the way there.
    for (int r = 1; r <= RoundOfGame(fix.game); ++r) {
      const int g = GameOfSlot(fix.slot, r);
      if (GameDecidedIn(pool, g)) {
        // Already won, so there is nothing to fix: the game stays out of `fixed`.
        if (pool.winners[g] == pool.field[fix.slot]) continue;
        const std::string winner = NameOf(pool, pool.winners[g]);
        w.problems.push_back(g == fix.game
                                 ? text + ": " + GameWords(g) + " is decided: " + winner + " won it"
                                 : text + ": " + team + " is out: it lost " + GameWords(g) +
                                       " to " + winner);
        break;
      }
      if (by[g] >= 0 && slot_of[g] != fix.slot) {
        w.problems.push_back(text + " conflicts with " + WhatIfFixText(fixes[by[g]], pool) + ": " +
                             GameWords(g) + " cannot be won by both " + team + " and " +
                             SlotName(pool, slot_of[g]));
        // One problem per fix is enough. Games it took before the clash stay taken, so later fixes
        // can still be reported against it.
        break;
      }
      if (by[g] < 0) {
        by[g] = static_cast<int>(i);
        slot_of[g] = fix.slot;
      }
    }
  }
  // With problems, `fixed` stays empty and `pool` is a default one, so callers must look at
  // `problems` first.
  if (!w.problems.empty()) return w;
  w.pool = pool;
  // Walking by game index, not by fix, gives the same list whatever order the fixes came in.
  for (int g = 0; g < kGames; ++g) {
    if (by[g] < 0) continue;
    w.pool.decided[g] = true;
    w.pool.winners[g] = pool.field[slot_of[g]];
    w.fixed.push_back({g, slot_of[g]});
  }
  return w;
}
