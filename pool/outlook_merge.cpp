// outlook_merge.cpp: what follows from an outlook's integers (the chances,
// the margins, the rooting guide) and the merge of a run's shards. Counts
// and masses are integers, so shards merged in any order give the result
// of a run without shards, bit for bit.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "pool/outlook_engine.h"

namespace {

// Half the width of the normal 95 % interval of a count of `count` in n samples.
double Margin95(uint64_t count, double n) {
  // Needs n > 0, which the callers check. The result is in samples, not a fraction: a count of 50
  // in 100 gives 1.96 * sqrt(25) = 9.8. A count of 0 or n gives a margin of 0.
  const double p = static_cast<double>(count) / n;
  return 1.96 * std::sqrt(n * p * (1 - p));
}

// The sum of two lists of winnings by tie, ascending.
std::vector<OutlookTieWinnings> AddWinnings(const std::vector<OutlookTieWinnings>& a,
                                            const std::vector<OutlookTieWinnings>& b) {
  std::vector<OutlookTieWinnings> sum;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // Both lists must be ascending by tie. The end-of-list tests come first so that neither a[i]
    // nor b[j] is read past its end. Ties 1, 3 and 1, 2 give 1, 2, 3, with the two masses of tie 1
    // added.
    if (j == b.size() || (i < a.size() && a[i].tie < b[j].tie)) {
      sum.push_back(a[i++]);
    } else if (i == a.size() || b[j].tie < a[i].tie) {
      sum.push_back(b[j++]);
    } else {
      sum.push_back({a[i].tie, a[i].mass_cents + b[j].mass_cents});
      ++i, ++j;
    }
  }
  return sum;
}

}  // namespace

void FinishOutlook(OutlookResult* result) {
  // A single shard that never saw an entry first proves nothing about the other shards' outcomes,
  // so an exact run may answer no only when it is whole.
  const bool complete = result->shard_count == 1;
  for (auto& entry : result->entries) {
    entry.outcomes = result->outcomes;
    const uint64_t firsts = entry.first_alone + entry.first_shared;
    if (firsts > 0) {
      // A counted first place is proof in itself and overrides any search answer. Clearing the
      // search to unknown also lets a merge take the answer from another shard.
      entry.can_win = OutlookCanWin::kYes;
      entry.search = OutlookCanWin::kUnknown;
    } else if (result->exact) {
      entry.can_win = complete ? OutlookCanWin::kNo : OutlookCanWin::kUnknown;
    } else {
      entry.can_win = entry.search;
    }
    const double mass_total = static_cast<double>(result->mass_total);
    entry.win_chance = mass_total > 0 ? static_cast<double>(entry.win_mass) / mass_total : 0;
    entry.share = mass_total > 0 ? static_cast<double>(entry.share_mass) / mass_total : 0;
    entry.first_alone_margin = entry.first_shared_margin = 0;
    if (!result->exact && result->outcomes > 0) {
      const double n = static_cast<double>(result->outcomes);
      entry.first_alone_margin = Margin95(entry.first_alone, n);
      entry.first_shared_margin = Margin95(entry.first_shared, n);
    }
    // Without place amounts the pool has no prizes, and the prize fields are left as they are.
    if (!result->place_amounts.empty()) {
      if (entry.in_money > 0) {
        entry.can_cash = OutlookCanWin::kYes;
        entry.cash_search = OutlookCanWin::kUnknown;
      } else if (result->exact) {
        entry.can_cash = complete ? OutlookCanWin::kNo : OutlookCanWin::kUnknown;
      } else {
        entry.can_cash = entry.cash_search;
      }
      entry.in_money_chance =
          mass_total > 0 ? static_cast<double>(entry.in_money_mass) / mass_total : 0;
      entry.in_money_margin = !result->exact && result->outcomes > 0
                                  ? Margin95(entry.in_money, static_cast<double>(result->outcomes))
                                  : 0;
      entry.expected_winnings =
          static_cast<double>(OutlookExpectedCents(entry, result->mass_total) / 100);
    }
    const size_t next_games = result->next_games.size();
    entry.chance_if_first.assign(next_games, 0);
    entry.chance_if_second.assign(next_games, 0);
    for (size_t gi = 0; gi < next_games; ++gi) {
      const uint64_t first_side = result->next_first_mass[gi];
      // Each outcome falls on one side of the game, so the second side is the remainder. With a
      // total mass of 100, 40 of it on the first side, and an entry winning 30, 20 of that on the
      // first side, the chances are 20/40 = 0.5 and 10/60 = 0.17. A side with no mass keeps the 0
      // assigned above.
      const uint64_t second_side = result->mass_total - first_side;
      if (first_side > 0)
        entry.chance_if_first[gi] =
            static_cast<double>(entry.next_first_mass[gi]) / static_cast<double>(first_side);
      if (second_side > 0)
        entry.chance_if_second[gi] =
            static_cast<double>(entry.win_mass - entry.next_first_mass[gi]) /
            static_cast<double>(second_side);
    }
  }
}

// Works on a copy and writes *merged only at the very end, so a failed merge leaves the caller's
// result untouched. `error` may be null.
bool MergeOutlook(const std::vector<OutlookResult>& parts, OutlookResult* merged,
                  std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (parts.empty()) return fail("no parts to merge");
  const OutlookResult& first = parts[0];
  const int count = first.shard_count;
  if (static_cast<int>(parts.size()) != count)
    return fail("expected " + std::to_string(count) + " parts");
  // A null slot means that index has not been seen. As there are exactly `count` parts, with
  // indices in range and no repeats, every slot is filled after the loop and can be dereferenced
  // below.
  std::vector<const OutlookResult*> by_index(count, nullptr);
  for (const auto& part : parts) {
    if (part.shard_count != count || part.shard_index < 0 || part.shard_index >= count ||
        by_index[part.shard_index])
      return fail("parts are not each of 0.." + std::to_string(count - 1) + " once");
    // Equal settings and equal entry and game lists are what allow the sums below to pair entries
    // and games by position.
    if (part.exact != first.exact || part.model != first.model || part.seed != first.seed ||
        part.tournaments != first.tournaments || part.games_left != first.games_left ||
        part.outcomes_total != first.outcomes_total ||
        part.entries.size() != first.entries.size() || part.next_games != first.next_games ||
        part.place_amounts != first.place_amounts || part.paid_places != first.paid_places)
      return fail("parts belong to different runs");
    by_index[part.shard_index] = &part;
  }
  OutlookResult result = *by_index[0];
  result.shard_index = 0;
  // Marks the result as a whole run, which lets FinishOutlook turn "never first" into a firm no
  // for an exact run.
  result.shard_count = 1;
  for (int s = 1; s < count; ++s) {
    const OutlookResult& part = *by_index[s];
    result.outcomes += part.outcomes;
    result.mass_total += part.mass_total;
    for (size_t g = 0; g < result.next_first_mass.size(); ++g)
      result.next_first_mass[g] += part.next_first_mass[g];
    for (size_t i = 0; i < result.entries.size(); ++i) {
      auto& entry = result.entries[i];
      const auto& other = part.entries[i];
      // A best finish of 0 means the shard never ranked the entry, so a plain minimum would
      // wrongly keep the 0: 0 and 4 must give 4, while 3 and 5 give 3. The worst finish needs no
      // such test, since a maximum drops the 0 by itself.
      if (other.best_finish > 0)
        entry.best_finish = entry.best_finish > 0 ? std::min(entry.best_finish, other.best_finish)
                                                  : other.best_finish;
      entry.worst_finish = std::max(entry.worst_finish, other.worst_finish);
      entry.first_alone += other.first_alone;
      entry.first_shared += other.first_shared;
      entry.win_mass += other.win_mass;
      entry.share_mass += other.share_mass;
      entry.champion_slots |= other.champion_slots;
      std::vector<int16_t> ids;
      // set_union needs both champion lists sorted ascending, and it must not write into its own
      // input, hence the separate vector.
      std::set_union(entry.champions.begin(), entry.champions.end(), other.champions.begin(),
                     other.champions.end(), std::back_inserter(ids));
      entry.champions = std::move(ids);
      // The search covers the whole plan rather than one shard's share, so the first shard with a
      // definite answer speaks for all of them.
      if (entry.search == OutlookCanWin::kUnknown) entry.search = other.search;
      for (size_t g = 0; g < entry.next_first_mass.size(); ++g)
        entry.next_first_mass[g] += other.next_first_mass[g];
      if (result.place_amounts.empty()) continue;
      entry.in_money += other.in_money;
      entry.in_money_mass += other.in_money_mass;
      if (entry.cash_search == OutlookCanWin::kUnknown) entry.cash_search = other.cash_search;
      if (entry.place_counts.size() != other.place_counts.size())
        return fail("parts belong to different runs");
      for (size_t k = 0; k < entry.place_counts.size(); ++k)
        entry.place_counts[k] += other.place_counts[k];
      entry.winnings = AddWinnings(entry.winnings, other.winnings);
    }
  }
  // Catches shards that match in their settings but counted too few or too many outcomes between
  // them.
  if (result.outcomes != result.outcomes_total) return fail("parts do not add up to the whole run");
  // The copy still carries shard 0's chances and margins, so they are worked out again from the
  // summed integers.
  FinishOutlook(&result);
  *merged = std::move(result);
  return true;
}
