// outlook.h: who can still win the pool. Over every way the undecided games
// can still go (or a seeded sample of them), each entry's chance of first
// place, its best and worst finish and the champions with which it can still
// come first.
//
// Exact runs visit all 2^m outcomes of the m undecided games when
// m <= kOutlookExactMaxGamesLeft; otherwise (or on request) N tournaments are
// simulated. Every result is bit-identical whatever the thread count and
// whatever shard split is merged back: counts and probability masses are
// integers, summed in any order; probabilities are per-outcome products taken
// along one fixed path, then rounded to fixed point.
//
// The module prints nothing and keeps no global or static state; its parts
// are listed in outlook.cpp. Cost: exact, 2^m outcomes x entries/16 vector steps;
// simulated, N x 63 x entries/16.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pool/prizes.h"
#include "pool/tournament.h"

// The bracket's shape (pool/tournament.h) under the names the engine's
// callers use.
constexpr int kOutlookGames = kGames;
constexpr int kOutlookFieldSize = kFieldSize;
// At most this many undecided games are enumerated exactly: all rounds after
// round 1 (2^31 outcomes: 2 to 4 s for 18 entries and about 12 s for 100 on
// 15 cores, so within a minute on a desktop). Games are counted one by one:
// after round 1 and 3 games of round 2, 28 are left (2^28 outcomes).
constexpr int kOutlookExactMaxGamesLeft = 31;
// The one rule of the method: every outcome is enumerated when at most
// kOutlookExactMaxGamesLeft games are left and no simulation is asked for.
constexpr bool OutlookRunsExact(int games_left, bool simulate) {
  return !simulate && games_left <= kOutlookExactMaxGamesLeft;
}
// Search nodes that the can-win search spends on one entry before it answers
// "unknown"; fixed so that the answer never depends on the machine.
constexpr uint64_t kOutlookCanWinBudget = 2000;
// Largest number of simulated tournaments (masses are sums of N x 2^32).
constexpr uint64_t kOutlookMaxTournaments = uint64_t{1} << 31;
// Largest sum of the place amounts, in cents: a mass (below 2^63) times it
// stays within the 128 bits of the winnings.
constexpr Cents kOutlookMaxPrizeCents = Cents{1} << 62;

// One entry: its name and its 63 picks in file order (round 1 games 1..32 are
// 0..31, round 2 32..47, round 3 48..55, round 4 56..59, round 5 60..61, the
// final 62). A pick is a team id, or -1 (or any id not in the field) for a
// pick that never scores.
struct OutlookEntry {
  std::string name;
  std::array<int16_t, kOutlookGames> picks{};
};

// The pool as the engine sees it. Teams are ids; equal names share an id, so
// one game may even be played between two equal ids.
struct OutlookPool {
  std::array<int16_t, kOutlookFieldSize> field{};  // team id per field slot 1..64 (index 0..63)
  std::vector<std::string> team_names;             // by team id
  int results_through_round = 0;                   // rounds 1..k decided, 0..6
  std::array<int16_t, kOutlookGames> winners{};    // winner id of every decided game
  // Games of later rounds decided too (their winners in `winners`); the
  // winner's side must be known: round k+1, or the game before it on that
  // side decided (the other side may still be open).
  std::array<bool, kOutlookGames> decided{};
  std::array<int32_t, kRounds + 1> weights{};  // points per correct pick, rounds 1..6 ([0] unused)
  std::vector<OutlookEntry> entries;
  // The final's total points, once recorded: with every game decided, ties
  // on points are then paid by the tiebreaker of each entry's name (its
  // player line), as the prizes and standings order them.
  std::optional<int64_t> final_points;
};

// How games are won, for the chances (exact counts never depend on it).
enum class OutlookModel : uint8_t {
  kCoin,     // every game 50/50
  kSeed,     // seed a beats seed b with chance b / (a + b); seeds by line in the region
  kRatings,  // rating ra beats rb with chance 1 / (1 + 10^((rb - ra) / 400))
};

enum class OutlookCanWin : uint8_t { kNo, kYes, kUnknown };

struct OutlookOptions {
  OutlookModel model = OutlookModel::kCoin;
  std::vector<double> ratings;     // Elo rating by team id (kRatings only)
  bool simulate = false;           // simulate even when an exact run is possible
  uint64_t tournaments = 1000000;  // N, when simulating (1..kOutlookMaxTournaments)
  uint64_t seed = 1;               // of the simulation
  int threads = 0;                 // 0: all cores
  int shard_index = 0;             // this run computes part shard_index (0-based) ...
  int shard_count = 1;             // ... of shard_count disjoint parts
  bool rooting = false;            // also the rooting guide for the next round's games
  // At most this many bytes of the threads' tallies together (one each, in
  // proportion to the entries): fewer threads when more. 0: no bound.
  size_t tally_memory = 0;
  uint64_t can_win_budget = kOutlookCanWinBudget;  // search nodes per entry (and per search)
  // What places 1, 2, ... win, in cents, as PlaceAmounts (pool/prizes.h)
  // gives them; a place is paid when its amount is above 0, and places
  // beyond the entries are never reached. Empty: no prizes, nothing of
  // money is counted and the run costs what it did without.
  std::vector<Cents> place_amounts;
  // Called from the calling thread a few times a second with the outcomes
  // done and the total of this part; may be empty.
  std::function<void(uint64_t done, uint64_t total)> progress;
};

// An entry's winnings from the outcomes in which it shared its places with
// tie - 1 others (tie 1: alone): the sum over those outcomes of the mass
// times the cents of the places shared. Its share is that over tie, kept
// apart per tie so that the sum stays exact.
struct OutlookTieWinnings {
  int32_t tie = 1;
  unsigned __int128 mass_cents = 0;
  bool operator==(const OutlookTieWinnings&) const = default;
};

// One entry's outlook. Ranks are 1 + the number of entries with strictly more
// points. Masses are probability in units of 1 / OutlookResult::mass_total.
struct OutlookEntryResult {
  uint64_t outcomes = 0;      // outcomes counted (2^m exact, N simulated; this part's share)
  uint64_t first_alone = 0;   // outcomes in which it alone has the most points
  uint64_t first_shared = 0;  // outcomes in which it has the most points with others
  int32_t best_finish = 0;    // best rank over the outcomes counted (0: none counted)
  int32_t worst_finish = 0;   // worst rank over the outcomes counted (0: none counted)
  OutlookCanWin can_win = OutlookCanWin::kUnknown;  // some outcome puts it first (alone or shared)
  // Simulations: what the can-win search found for an entry that no sample
  // put first (kUnknown when it did not run). can_win is kYes when a sample
  // put it first, else this. Exact: can_win follows from the counts.
  OutlookCanWin search = OutlookCanWin::kUnknown;
  // Bit s: with the team of field slot s+1 as champion it came first. Exact:
  // every such champion; simulated: those of the samples it won.
  uint64_t champion_slots = 0;
  std::vector<int16_t> champions;  // distinct ids of those teams, ascending
  uint64_t win_mass = 0;           // mass of outcomes in which it is first, alone or shared
  uint64_t share_mass = 0;         // mass of its share of first place (1/c when c tie)
  double win_chance = 0;           // win_mass / mass_total
  double share = 0;                // share_mass / mass_total: expected share of first place
  double first_alone_margin = 0;   // simulations: 95 % half-width of first_alone, in outcomes
  double first_shared_margin = 0;  // simulations: 95 % half-width of first_shared
  // Rooting guide, one element per game of OutlookResult::next_games:
  std::vector<uint64_t> next_first_mass;  // mass where it is first and that game's first team wins
  std::vector<double> chance_if_first;    // chance to be first if the first team wins
  std::vector<double> chance_if_second;   // chance to be first if the second team wins
  // Prizes (OutlookOptions::place_amounts not empty). c entries tied at rank
  // r share the places r .. r+c-1 and their amounts equally.
  OutlookCanWin can_cash = OutlookCanWin::kUnknown;  // some outcome pays it a prize
  // Simulations: what the search found for an entry that no sample paid,
  // as `search` is for first place.
  OutlookCanWin cash_search = OutlookCanWin::kUnknown;
  uint64_t in_money = 0;       // outcomes in which it wins a prize
  uint64_t in_money_mass = 0;  // their mass
  double in_money_chance = 0;  // in_money_mass / mass_total
  double in_money_margin = 0;  // simulations: 95 % half-width of in_money, in outcomes
  // Per paid place (OutlookResult::paid_places, in order): outcomes in
  // which its rank is that place.
  std::vector<uint64_t> place_counts;
  // Exact winnings by tie, ascending: the expected cents are the sum of
  // mass_cents / tie, over mass_total.
  std::vector<OutlookTieWinnings> winnings;
  double expected_winnings = 0;  // in currency units (cents / 100)
};

struct OutlookResult {
  bool exact = true;  // every outcome enumerated; else simulated
  OutlookModel model = OutlookModel::kCoin;
  uint64_t seed = 0;         // simulations
  uint64_t tournaments = 0;  // simulations: N of the whole run
  int games_left = 0;        // m
  // The games decided, for the words: the whole rounds 1..k decided, and
  // the games decided beyond them, which may lie in a round after k+1 (a
  // game of round 4 ends before the last of round 3). ComputeOutlook takes
  // them from its pool (OutlookSetDecided); a shard file does not carry them,
  // so a shard alone counts them from games_left, and the merge's caller
  // sets them from the pool again.
  int rounds_decided = 0;
  int games_beyond = 0;
  int beyond_round = 0;  // the round of every game beyond, when they share one; else 0
  int shard_index = 0;       // a merged result is part 0 of 1
  int shard_count = 1;
  uint64_t outcomes = 0;                    // outcomes counted in this part
  uint64_t outcomes_total = 0;              // outcomes of the whole run (2^m or N)
  uint64_t mass_total = 0;                  // the mass of all outcomes counted
  std::vector<int> next_games;              // rooting: the undecided games of round k+1
  std::vector<uint64_t> next_first_mass;    // per next game: mass in which its first team wins
  std::vector<Cents> place_amounts;         // the options' (empty: no prizes)
  std::vector<int> paid_places;             // the places K (1..entries) that win, ascending
  std::vector<OutlookEntryResult> entries;  // in file order
};

// The places K (1..entries) that `place_amounts` pays: those above 0, ascending.
std::vector<int> OutlookPaidPlaces(const std::vector<Cents>& place_amounts, size_t entries);

// The expected winnings of an entry in cents, from its exact integers.
long double OutlookExpectedCents(const OutlookEntryResult& entry, uint64_t mass_total);

// The games of `pool` not decided yet: m.
int OutlookGamesLeft(const OutlookPool& pool);

// Computes part options.shard_index of options.shard_count of the outlook of
// `pool` into `result`. Returns false with a message in `error` when the pool
// or the options are invalid (field ids, consistency of the winners, counts).
bool ComputeOutlook(const OutlookPool& pool, const OutlookOptions& options, OutlookResult* result,
                    std::string* error);

// Combines the parts 0..n-1 of one run (each exactly once, any order) into
// the result of the whole run, identical to a run without shards. Returns
// false with a message when the parts do not belong together.
bool MergeOutlook(const std::vector<OutlookResult>& parts, OutlookResult* merged,
                  std::string* error);

// Chance that the team of field slot a (0..63) beats that of slot b under a
// model; `field` gives the team ids for the ratings.
double OutlookWinChance(OutlookModel model, const std::array<int16_t, kOutlookFieldSize>& field,
                        const std::vector<double>& ratings, int a, int b);
