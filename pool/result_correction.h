// result_correction.h: a decided game changed (`tournix-pool result GAME
// WINNER --correct`) and the newest recorded result taken back (`result
// --undo`): what changes in the pool, worked out before anything is written,
// then written all at once through the pool's write path.
//
// A correction may name several games (the first and those corrected with
// it); they are applied in game order, each winner matched to its game's
// teams as the games before it now have them. A decided game whose winner
// can no longer have reached it (a team that lost an earlier game now, such
// as the corrected game's new loser in the games it had won after it) is a
// later result that depends on the correction: it must be corrected with
// it, or cleared (`clear_later`). A cleared game is undecided again, and
// so is every decided game whose teams are then no longer known; its round
// file and every later one are removed, and their games that stand move
// into GAMES.DAT. The round files that stay are rewritten only where a
// winner changed, with option R's bytes.
//
// Undo takes back the newest result of HISTORY.DAT (result_history.h) that
// the pool still holds: its game is undecided again. It refuses while a
// later game its winner played is decided, and for a game whose round file
// `result` did not create (option R's is never removed). The final's
// points (FINAL.DAT) go with the final.
//
// GAMES.DAT keeps its order, the order the games were recorded in: games
// moved from a removed round file take their place by HISTORY.DAT, or
// before the others when `result` did not record them. Nothing is printed.
// Cost: one read of the round files, GAMES.DAT, FINAL.DAT and HISTORY.DAT.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pool/decided_games.h"
#include "pool/record_result.h"

// A game's winner as the user typed it (MatchTeam).
struct GameChoice {
  GameRef game;
  std::string winner;
};

// The results after a change, as the data of tournix-pool count them.
struct ResultsAfter {
  Bracket results;
  std::array<bool, kGames + 1> decided{};
  int through_round = 0;  // the round files that stay or are made
  std::optional<int64_t> final_points;
};

struct ResultsEdit {
  enum class Refusal {
    kNone,
    kUsage,  // no such decided game or team, nothing to take back, a round file of option R
    kPool,   // the pool's files have errors
    kLater,  // later results depend on the correction and are neither corrected nor cleared
  };
  Refusal refusal = Refusal::kNone;
  std::string error;                    // why, when refused
  std::vector<PoolFileChange> changes;  // none: nothing to do
  std::vector<std::string> review;      // what changes, a line each
  ResultsAfter after;
};

ResultsEdit PlanCorrection(std::string_view dir, const DecidedResults& pool,
                           std::vector<GameChoice> choices, bool clear_later);
ResultsEdit PlanUndo(std::string_view dir, const DecidedResults& pool);

// Makes the edit through PoolWrite and one PoolChange: under the pool's
// lock the pool is read again and `plan` made anew, and its changes are
// made only while they are still `shown`. Returns "" or why nothing changed.
std::string CommitResultsEdit(std::string_view dir,
                              const std::function<ResultsEdit(const DecidedResults&)>& plan,
                              const std::vector<PoolFileChange>& shown);
