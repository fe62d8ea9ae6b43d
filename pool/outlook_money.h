// outlook_money.h: one outcome's prizes counted: given the scores of the
// entries that can reach a paid place, the groups of tied entries from the
// top down to the last paid place, and for each entry of them its place, a
// prize or none, and its share of the cents of the places its group takes.
// The exact walk and the simulation count through it (outlook_counter.h).
// Part of the engine behind outlook.h.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "pool/outlook_plan.h"
#include "pool/outlook_tally.h"
#include "pool/outlook_vectors.h"

template <class Lane>
class MoneyCounter {
 public:
  using L = Lanes<Lane>;
  using Vec = typename L::Vec;
  static constexpr int kLanes = L::kCount;

  explicit MoneyCounter(const OutlookPlan& plan)
      : plan_(plan), paid_places_(static_cast<int>(plan.paid_places.size())) {}

  // One outcome of mass `mass`: `scores` holds n scores (then padding at the
  // lowest value); `map` gives their entries (none: `scores` is every
  // entry). Every entry that can rank at a paid place must be among them;
  // then the ranks and ties counted among them are those of the whole pool.
  template <int NV>
  [[gnu::always_inline]] inline void Count(const Lane* scores, int n, const int* map, uint64_t mass,
                                           OutlookTally& tally) {
    const int need = std::min(plan_.top_paid, n);
    if (need == 0) return;
    if (plan_.top_paid > kLevelLimit) return CountByHistogram(scores, n, map, mass, tally);
    const int nv = NV > 0 ? NV : (n + kLanes - 1) / kLanes;
    // Level by level from the top: the highest score below the last level,
    // then the entries on it, until the groups cover the paid places.
    members_.clear();
    int covered = 0;
    Lane last = 0;
    while (covered < need) {
      Vec most = L::Splat(std::numeric_limits<Lane>::min());
      if (covered == 0) {
        for (int v = 0; v < nv; ++v) most = L::Max(most, L::Load(scores + v * kLanes));
      } else {
        const Vec below = L::Splat(last), lowest = L::Splat(std::numeric_limits<Lane>::min());
        for (int v = 0; v < nv; ++v) {
          const Vec s = L::Load(scores + v * kLanes);
          most = L::Max(most, s < below ? s : lowest);
        }
      }
      last = AllMax(most)[0];
      const Vec at = L::Splat(last);
      const size_t start = members_.size();
      for (int v = 0; v < nv; ++v)
        for (uint32_t bits = LaneMask(L::Load(scores + v * kLanes) == at); bits != 0;
             bits &= bits - 1)
          members_.push_back(v * kLanes + std::countr_zero(bits));
      const int tie = static_cast<int>(members_.size() - start);
      Group(1 + covered, tie, members_.data() + start, map, mass, tally);
      covered += tie;
    }
  }

 private:
  // Above this many places the groups come from a histogram of the scores.
  static constexpr int kLevelLimit = 8;

  // What each of `tie` entries tied at `rank` takes.
  struct Prize {
    int32_t place;  // index in the paid places of `rank`, -1 when unpaid
    bool paid;      // some place of the group is paid
    int tie;
    unsigned __int128 mass_cents;  // the mass times the cents of the group's places
  };
  [[gnu::always_inline]] Prize PrizeOf(int rank, int tie, uint64_t mass) const {
    const OutlookPlan::GroupPrize group = plan_.PrizeOfGroup(rank, tie);
    return {group.place, group.paid, tie,
            static_cast<unsigned __int128>(mass) * static_cast<uint64_t>(group.cents)};
  }
  [[gnu::always_inline]] void Pay(int e, const Prize& prize, uint64_t mass,
                                  OutlookTally& tally) const {
    if (prize.place >= 0) ++tally.place_counts[static_cast<size_t>(e) * paid_places_ + prize.place];
    if (!prize.paid) return;
    ++tally.in_money[e];
    tally.in_money_mass[e] += mass;
    tally.winnings.Add(e, prize.tie, prize.mass_cents);
  }

  // The `tie` entries `members` (indices into the scores) tied at `rank`.
  [[gnu::always_inline]] void Group(int rank, int tie, const int* members, const int* map,
                                    uint64_t mass, OutlookTally& tally) const {
    const Prize prize = PrizeOf(rank, tie, mass);
    if (prize.place < 0 && !prize.paid) return;
    for (int m = 0; m < tie; ++m) Pay(map ? map[members[m]] : members[m], prize, mass, tally);
  }

  // Many paid places (the fee back to the last, say): every entry's rank
  // and tie from a histogram of the scores.
  void CountByHistogram(const Lane* scores, int n, const int* map, uint64_t mass,
                        OutlookTally& tally) {
    above_.Build(scores, n);
    for (int i = 0; i < n; ++i) {
      const int32_t above = above_.Count(scores[i]);
      if (above >= plan_.top_paid) continue;
      const int tie = above_.Count(static_cast<Lane>(scores[i] - 1)) - above;
      const Prize prize = PrizeOf(1 + above, tie, mass);
      if (prize.place >= 0 || prize.paid) Pay(map ? map[i] : i, prize, mass, tally);
    }
  }

  const OutlookPlan& plan_;
  const int paid_places_;
  std::vector<int> members_;
  ScoresAbove<Lane> above_;
};
