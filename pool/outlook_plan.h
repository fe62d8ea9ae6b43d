// outlook_plan.h: what every thread of an outlook run reads, fixed before
// the threads start: the pool checked and laid out for the walks (the teams
// still alive, their chances against each other, the picks as vector lanes,
// the levels of choices the exact walk fixes one after the other). Part of
// the engine behind outlook.h; nothing else includes it.
//
// The exact walk goes top down: level 0 chooses the champion among the teams
// alive, then each level (one per game of rounds 6 .. k+2, final first)
// chooses the team that comes up from the half of the game that the winner
// fixed above did not come from. Each choice fixes that team's whole path.
// Games decided after round k (GAMES.DAT's) prune the walk: a choice whose
// path has its team win a decided game that it lost is never taken, and a
// level of the last block left with one choice is no level of the block.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pool/outlook.h"
#include "pool/tournament.h"

// Exact masses are probabilities times 2^kFixedShift.
constexpr int kFixedShift = 62;
// A simulated tournament's mass.
constexpr uint64_t kSampleMass = uint64_t{1} << 32;
// Scores and counts up to this fit int16 lanes.
constexpr int32_t kLaneLimit = 32000;
// Entries are laid out in whole vectors of this many (int16 lanes of 32 bytes).
constexpr int kEntryBlock = 16;

struct OutlookPlan {
  int decided_rounds = 0;                       // k: rounds 1..k are decided
  int games_left = 0;                           // m, the undecided games
  bool any_decided = false;                     // some game after round k is decided
  std::array<bool, kGames> decided{};           // games after round k decided
  std::array<int8_t, kGames> decided_winner{};  // their winners' alive indices
  int alive = 0;  // teams still in, 64 >> k; indexed 0 .. alive-1 in field order
  int entries = 0;
  int padded_entries = 0;           // entries rounded up to a multiple of kEntryBlock
  bool wide = false;                // scores need int32 lanes
  bool coin = true;                 // every game 50/50: masses are all equal
  std::vector<int16_t> alive_ids;   // by alive index: the team id
  std::vector<int> alive_slots;     // by alive index: the field slot (0..63)
  std::vector<double> win_chances;  // alive x alive: chance that a beats b
  std::array<int32_t, kGames> game_weight{};
  std::vector<int32_t> decided_points;  // per entry: points of the decided games
  std::vector<int16_t> picks;           // kGames x padded_entries team ids, padding -1
  std::vector<int> level_game;          // per level: its game, -1 for the champion
  std::vector<int> level_choices;       // per level: how many teams it chooses from
  int upper_levels = 0;                 // levels walked one by one
  int block_levels = 0;                 // the last levels, of two choices each: one block
  int next_games = 0;                   // games of round k+1 (the rooting guide's)
  uint64_t coin_mass = 0;               // coin: the mass of one outcome
  // For the can-win search: teams as dense ids (0..63) of the field's distinct ids.
  std::vector<uint64_t> reachable;  // per game: the dense ids of the teams that can win it
  std::vector<int8_t> dense_pick;   // kGames x entries: dense id of each pick, -1 none
  // Prizes (OutlookOptions::place_amounts): places beyond top_paid win
  // nothing, so only ranks up to it are looked at.
  bool money = false;
  int top_paid = 0;                   // the last paid place within the entries (0: none)
  std::vector<int> paid_places;       // ascending
  std::vector<int64_t> place_prefix;  // [K], K = 0..top_paid: cents of places 1..K
  std::vector<int32_t> paid_prefix;   // [K]: paid places among 1..K
  std::vector<int32_t> place_index;   // [K]: index of place K in paid_places, -1 when unpaid
  // The exact walk walks the entries that can reach this place in a block:
  // first place, or the last paid one.
  int walked_places = 1;

  // What each of c entries tied at rank r takes: the index
  // of place r in paid_places (-1 unpaid), whether any of the places
  // r .. r+c-1 is paid, and their cents. From a table for ties up to
  // kPrizeTableTies.
  struct GroupPrize {
    int32_t place = -1;
    bool paid = false;
    int64_t cents = 0;
  };
  static constexpr int kPrizeTableTies = 64;
  std::vector<GroupPrize> prize_table;  // (rank - 1) x kPrizeTableTies + tie - 1
  GroupPrize PrizeOfGroup(int r, int c) const {
    if (r > top_paid) return {};
    if (c <= kPrizeTableTies)
      return prize_table[static_cast<size_t>(r - 1) * kPrizeTableTies + c - 1];
    const int last = std::min(r + c - 1, top_paid);
    return {place_index[r], paid_prefix[last] > paid_prefix[r - 1],
            place_prefix[last] - place_prefix[r - 1]};
  }

  double WinChance(int a, int b) const { return win_chances[static_cast<size_t>(a) * alive + b]; }
  // The game that alive team f plays in round r (k+1 .. 6).
  int GameOf(int f, int round) const {
    return FirstGameOfRound(round) + (f >> (round - decided_rounds));
  }
};

// A game's round, from a table: the walks ask it in their inner loops.
inline int RoundOf(int game) {
  static constexpr auto kRoundOfGame = [] {
    std::array<int8_t, kGames> rounds{};
    for (int g = 0; g < kGames; ++g) rounds[g] = static_cast<int8_t>(RoundOfGame(g));
    return rounds;
  }();
  return kRoundOfGame[game];
}

// False with a message when the pool or the options cannot be computed.
bool ValidateOutlook(const OutlookPool& pool, const OutlookOptions& options, std::string* error);
// The plan of a valid pool.
OutlookPlan PlanOutlook(const OutlookPool& pool, const OutlookOptions& options);

// The choices of a level given the winners fixed above it (`winner`: the
// alive index of each game's winner): alive teams first .. first+count-1,
// each of which then wins every game up to top_game.
struct LevelChoices {
  int first = 0;
  int count = 0;
  int top_game = 0;
  int winner = -1;  // alive index of the winner of the level's game; -1 for the champion
  int game = -1;    // the level's game; -1 for the champion
};
inline LevelChoices ChoicesAt(const OutlookPlan& plan, int level, const int* winner) {
  const int game = plan.level_game[level];
  if (game < 0) return {0, plan.alive, kGames - 1, -1};
  const int round = RoundOf(game);
  const int j = game - FirstGameOfRound(round);
  const int shift = round - 1 - plan.decided_rounds;
  const int game_winner = winner[game];
  const int other = 1 - ((game_winner >> shift) & 1);
  return {(2 * j + other) << shift, 1 << shift, FirstGameOfRound(round - 1) + 2 * j + other,
          game_winner, game};
}
// False when choice f would have alive team f win a decided game that it
// did not win: such outcomes are not walked.
inline bool ChoiceValid(const OutlookPlan& plan, const LevelChoices& choices, int f) {
  if (!plan.any_decided) return true;
  const int top_round = RoundOf(choices.top_game);
  for (int r = plan.decided_rounds + 1; r <= top_round; ++r) {
    const int g = plan.GameOf(f, r);
    if (plan.decided[g] && plan.decided_winner[g] != f) return false;
  }
  return true;
}
// The chance of what choice f adds: the level's winner (when there is one)
// beats it in the level's game, and it beats its opponent of round k+1.
// A decided game adds nothing: its chance is 1.
inline double ChoiceChance(const OutlookPlan& plan, const LevelChoices& choices, int f) {
  const double beats_winner =
      choices.winner >= 0 && !plan.decided[choices.game] ? plan.WinChance(choices.winner, f) : 1.0;
  const int opening = plan.GameOf(f, plan.decided_rounds + 1);
  return beats_winner * (plan.decided[opening] ? 1.0 : plan.WinChance(f, f ^ 1));
}
