// outlook.cpp: a run of the outlook engine put together: the pool checked
// and planned (outlook_plan.cpp), every outcome walked (outlook_walk.cpp) or
// tournaments simulated (outlook_simulation.cpp) with the can-win search
// after them (outlook_can_win.cpp), then the chances (outlook_merge.cpp).
#include "pool/outlook.h"

#include <algorithm>
#include <cmath>

#include "pool/outlook_engine.h"
#include "pool/outlook_words.h"
#include "pool/standings.h"
#include "pool/tiebreaker.h"

namespace {

// The distinct team ids of the champions of `slots` (bit s: field slot s), ascending.
std::vector<int16_t> ChampionIds(uint64_t slots,
                                 const std::array<int16_t, kOutlookFieldSize>& field) {
  std::vector<int16_t> ids;
  for (int s = 0; s < kFieldSize; ++s)
    if ((slots >> s) & 1) ids.push_back(field[s]);
  std::sort(ids.begin(), ids.end());
  // Two slots may carry the same id, and unique drops only neighbours, so the sort must come
  // first.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Every game decided and the final's points recorded: the one outcome left
// pays what the prizes pay, the tiebreaker deciding ties on points, instead
// of the engine's share of tied places. Only the money changes; `result`
// holds the outcome (its part counted some).
void PayByTiebreaker(const OutlookPool& pool, const std::vector<Cents>& place_amounts,
                     OutlookResult* result) {
  const size_t n = pool.entries.size();
  Standings standings;
  std::vector<std::optional<int64_t>> tiebreakers(n);
  // The scores are rebuilt from the picks. Entries are added in file order, so that an index from
  // the standings also serves for result->entries.
  for (size_t i = 0; i < n; ++i) {
    const OutlookEntry& entry = pool.entries[i];
    StandingEntry standing;
    for (int g = 0; g < kGames; ++g)
      if (entry.picks[g] >= 0 && entry.picks[g] == pool.winners[g])
        standing.Score += pool.weights[RoundOfGame(g)];
    standing.MaxPossible = standing.Score;
    standings.Add(standing);
    tiebreakers[i] = TiebreakerOf(entry.name);
  }
  standings.Sort();
  standings.SetOrder(TiebreakOrder(standings, tiebreakers, *pool.final_points));
  const std::vector<int64_t> ranks = TiebreakRanks(standings, tiebreakers, *pool.final_points);
  const std::vector<Cents> payouts =
      Payouts(place_amounts, std::vector<int>(ranks.begin(), ranks.end()));
  const std::vector<uint32_t>& order = standings.Order();
  // Here at is a position in the standings, not an entry: order[at] leads back to the entry, while
  // ranks[at] and payouts[at] belong to the position.
  for (size_t at = 0; at < n; ++at) {
    OutlookEntryResult& entry = result->entries[order[at]];
    const bool paid = payouts[at] > 0;
    // With one possible outcome, the outcomes counted are all the same, so an entry is paid in all
    // of them or in none.
    entry.in_money = paid ? result->outcomes : 0;
    entry.in_money_mass = paid ? result->mass_total : 0;
    entry.cash_search = paid ? OutlookCanWin::kUnknown : OutlookCanWin::kNo;
    entry.place_counts.assign(result->paid_places.size(), 0);
    const auto place = std::find(result->paid_places.begin(), result->paid_places.end(), ranks[at]);
    if (place != result->paid_places.end())
      entry.place_counts[place - result->paid_places.begin()] = result->outcomes;
    entry.winnings.clear();
    // The payout is already this entry's own amount, so it is stored as tie 1 and not divided
    // again. The cast comes before the product, which can exceed 64 bits.
    if (paid)
      entry.winnings.push_back(
          {1, static_cast<unsigned __int128>(result->mass_total) * payouts[at]});
  }
}

}  // namespace

std::vector<int> OutlookPaidPlaces(const std::vector<Cents>& place_amounts, size_t entries) {
  std::vector<int> paid;
  // Places count from 1, amounts from 0. Amounts 5000, 0, 2000 with two entries give only place 1:
  // place 2 pays nothing and place 3 is out of reach.
  for (size_t place = 1; place <= std::min(entries, place_amounts.size()); ++place)
    if (place_amounts[place - 1] > 0) paid.push_back(static_cast<int>(place));
  return paid;
}

long double OutlookExpectedCents(const OutlookEntryResult& entry, uint64_t mass_total) {
  if (mass_total == 0) return 0;
  long double cents = 0;
  // Each sum is divided by its tie only here: 2000 at tie 1 and 4000 at tie 2 make 4000, which
  // over a mass of 4 is 1000 cents.
  for (const OutlookTieWinnings& w : entry.winnings)
    cents += static_cast<long double>(w.mass_cents) / w.tie;
  return cents / static_cast<long double>(mass_total);
}

double OutlookWinChance(OutlookModel model, const std::array<int16_t, kOutlookFieldSize>& field,
                        const std::vector<double>& ratings, int a, int b) {
  switch (model) {
    case OutlookModel::kCoin: return 0.5;
    case OutlookModel::kSeed: {
      // The slot's line within its region gives the seed. Seed 1 against seed 16 wins with 16 /
      // 17, and swapping the two gives the complement.
      const double seed_a = SeedOfLine(a % kRegionSize), seed_b = SeedOfLine(b % kRegionSize);
      return seed_b / (seed_a + seed_b);
    }
    case OutlookModel::kRatings: {
      const double rating_a = ratings[field[a]], rating_b = ratings[field[b]];
      // Equal ratings give 0.5; a lead of 400 gives 1 / 1.1, about 0.91.
      return 1.0 / (1.0 + std::pow(10.0, (rating_b - rating_a) / 400.0));
    }
  }
  return 0.5;
}

// The result is built in a local and moved out at the end, so a failed check leaves *result as it
// was. Validation comes first because the plan is made from the same pool and options.
bool ComputeOutlook(const OutlookPool& pool, const OutlookOptions& options, OutlookResult* result,
                    std::string* error) {
  if (!ValidateOutlook(pool, options, error)) return false;
  const OutlookPlan plan = PlanOutlook(pool, options);
  OutlookResult res;
  res.exact = OutlookRunsExact(plan.games_left, options.simulate);
  res.model = options.model;
  res.seed = res.exact ? 0 : options.seed;
  res.tournaments = res.exact ? 0 : options.tournaments;
  res.games_left = plan.games_left;
  OutlookSetDecided(pool, &res);
  res.shard_index = options.shard_index;
  res.shard_count = options.shard_count;
  res.outcomes_total = res.exact ? uint64_t{1} << plan.games_left : options.tournaments;
  // The rooting guide covers the games of round k+1 not decided yet; the
  // walks tally all of them (j: their place in the round).
  std::vector<int> guide;
  // guide holds places within the round and next_games the matching game indices, pushed together
  // so that the same element of each names the same game.
  if (options.rooting)
    for (int j = 0; j < plan.next_games; ++j) {
      const int g = FirstGameOfRound(plan.decided_rounds + 1) + j;
      if (!plan.decided[g]) {
        guide.push_back(j);
        res.next_games.push_back(g);
      }
    }
  const OutlookTally total =
      res.exact ? WalkOutlook(plan, options) : SimulateOutlook(plan, options);
  res.outcomes = total.outcomes;
  res.mass_total = total.mass_total;
  for (int j : guide) res.next_first_mass.push_back(total.next_side_mass[j]);
  res.entries.resize(plan.entries);
  res.place_amounts = options.place_amounts;
  res.paid_places = plan.paid_places;
  std::vector<std::vector<OutlookTieWinnings>> winnings = total.winnings.ByEntry(plan.entries);
  const size_t paid = plan.paid_places.size();
  // A part may count no outcome, and there is then no real best or worst rank to report.
  const bool any = total.outcomes > 0;
  for (int i = 0; i < plan.entries; ++i) {
    auto& entry = res.entries[i];
    entry.first_alone = total.first_alone[i];
    entry.first_shared = total.first_shared[i];
    entry.best_finish = any ? total.best[i] : 0;
    entry.worst_finish = any ? total.worst[i] : 0;
    entry.champion_slots = total.champion_slots[i];
    entry.champions = ChampionIds(entry.champion_slots, pool.field);
    entry.win_mass = total.win_mass[i];
    entry.share_mass = total.share_mass[i];
    // The flat tally has one row per entry with a column for each game of the round, decided or
    // not, so the stride is next_games and not the size of guide: entry 2, place 3 of 16 is at 35.
    for (int j : guide)
      entry.next_first_mass.push_back(
          total.next_first_mass[static_cast<size_t>(i) * plan.next_games + j]);
    if (plan.money) {
      entry.in_money = total.in_money[i];
      entry.in_money_mass = total.in_money_mass[i];
      const auto places = total.place_counts.begin() + static_cast<ptrdiff_t>(i * paid);
      entry.place_counts.assign(places, places + static_cast<ptrdiff_t>(paid));
      entry.winnings = std::move(winnings[i]);
    }
  }
  // An exact run has its answer in the counts; samples can miss a winning outcome, so only they
  // need the search.
  if (!res.exact) SearchCanWin(plan, options, &res);
  // A part without outcomes has nothing to pay out. This step replaces the money fields, so it
  // must run before FinishOutlook works on the result.
  if (plan.games_left == 0 && plan.money && pool.final_points && res.outcomes > 0)
    PayByTiebreaker(pool, options.place_amounts, &res);
  FinishOutlook(&res);
  *result = std::move(res);
  return true;
}
