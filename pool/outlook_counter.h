// outlook_counter.h: one outcome counted: given every entry's score in it,
// who is first (alone or shared), the masses, the rooting guide's sides, the
// prizes (outlook_money.h), and the ranks of the entries whose best or worst
// finish it may move. The exact walk and the simulation count their outcomes
// through it. Part of the engine behind outlook.h.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "pool/outlook_money.h"
#include "pool/outlook_plan.h"
#include "pool/outlook_tally.h"
#include "pool/outlook_vectors.h"

template <class Lane>
struct OutcomeCounter {
  using L = Lanes<Lane>;
  using Vec = typename L::Vec;
  static constexpr int kLanes = L::kCount;

  const OutlookPlan& plan;
  const OutlookOptions& options;
  const int entries;
  const int padded_entries;
  const int vectors;  // of one score vector of every entry
  OutlookTally tally;
  // The entries whose rank an outcome may move (ranked at each outcome).
  std::vector<int> candidates;

  OutcomeCounter(const OutlookPlan& p, const OutlookOptions& o)
      : plan(p),
        options(o),
        entries(p.entries),
        padded_entries(p.padded_entries),
        vectors(p.padded_entries / kLanes),
        money_(p) {
    for (int l = 0; l < kLanes; ++l) lane_index_[l] = static_cast<Lane>(l);
    tally.Init(entries, plan.next_games, plan.money, static_cast<int>(plan.paid_places.size()));
    reciprocal_.assign(65, 0);
    for (int c = 2; c <= 64; ++c) reciprocal_[c] = UINT64_MAX / c;
  }

  // `mass` split among `ties` entries, rounded down the same way everywhere.
  [[gnu::always_inline]] uint64_t ShareOf(uint64_t mass, int ties) const {
    if (ties == 1) return mass;
    const uint64_t r = ties <= 64 ? reciprocal_[ties] : UINT64_MAX / ties;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(mass) * r) >> 64);
  }

  // One outcome with scores `scores`, of mass `mass`, with alive team
  // `champion` as champion; bit j of `next_mask` set when the first team
  // won game j of round k+1. `scores` holds n scores (then padding at the
  // lowest value); `map` gives their entries (none: `scores` is every
  // entry). With `all` every entry is ranked, else the candidates (only
  // full score vectors rank candidates). NV > 0 is the number of vectors,
  // fixed for small pools so that the loops unroll.
  template <int NV>
  [[gnu::always_inline]] inline void Count(const Lane* scores, int n, const int* map, uint64_t mass,
                                           int champion, uint32_t next_mask, bool all) {
    const int nv = NV > 0 ? NV : (n + kLanes - 1) / kLanes;
    Vec top = L::Load(scores);
    for (int v = 1; v < nv; ++v) top = L::Max(top, L::Load(scores + v * kLanes));
    top = L::Splat(AllMax(top)[0]);
    // How many lanes hold the maximum, and (for one) which: the lane index
    // survives the mask only where the lane is at the maximum.
    int ties = 0;
    Vec at = L::Splat(-1);
    if (n <= kLaneLimit) {  // lane indices and counts fit a lane
      Vec count{};
      for (int v = 0; v < nv; ++v) {
        Vec is_top = L::Load(scores + v * kLanes) == top;
        count += is_top;
        at = L::Max(at, is_top & (lane_index_ + Lane(v * kLanes)));
      }
      ties = -static_cast<int>(AllSum(count)[0]);
    }
    firsts_.clear();
    if (ties == 1) {
      firsts_.push_back(static_cast<int>(AllMax(at)[0]));
    } else {
      const Lane most = top[0];
      for (int i = 0; i < n; ++i)
        if (scores[i] == most) firsts_.push_back(i);
      ties = static_cast<int>(firsts_.size());
    }
    if (map)
      for (int& f : firsts_) f = map[f];
    tally.mass_total += mass;
    ++tally.outcomes;
    const int next_games = plan.next_games;
    if (options.rooting)
      for (int gi = 0; gi < next_games; ++gi)
        if ((next_mask >> gi) & 1) tally.next_side_mass[gi] += mass;
    const uint64_t share = ShareOf(mass, ties);
    const uint64_t champion_bit = uint64_t{1} << plan.alive_slots[champion];
    for (int i : firsts_) {
      ++(ties == 1 ? tally.first_alone : tally.first_shared)[i];
      tally.win_mass[i] += mass;
      tally.share_mass[i] += share;
      tally.champion_slots[i] |= champion_bit;
      if (options.rooting)
        for (int gi = 0; gi < next_games; ++gi)
          if ((next_mask >> gi) & 1)
            tally.next_first_mass[static_cast<size_t>(i) * next_games + gi] += mass;
    }
    if (plan.money) money_.template Count<NV>(scores, n, map, mass, tally);
    if (all) {
      above_.Build(scores, entries);
      for (int i = 0; i < entries; ++i) tally.Rank(i, 1 + above_.Count(scores[i]));
      return;
    }
    if (candidates.empty()) return;
    if (entries > kLaneLimit || candidates.size() * nv > static_cast<size_t>(2 * entries + 64)) {
      above_.Build(scores, entries);
      for (int i : candidates) tally.Rank(i, 1 + above_.Count(scores[i]));
      return;
    }
    for (int i : candidates) {
      const Vec mine = L::Splat(scores[i]);
      Vec count{};
      for (int v = 0; v < nv; ++v)
        count -= L::Load(scores + v * kLanes) > mine;  // padding lanes hold the minimum
      tally.Rank(i, 1 + static_cast<int32_t>(AllSum(count)[0]));
    }
  }

 private:
  Vec lane_index_{};                  // 0, 1, 2, ...
  std::vector<uint64_t> reciprocal_;  // UINT64_MAX / c, for the shares of c tied entries
  std::vector<int> firsts_;
  ScoresAbove<Lane> above_;
  MoneyCounter<Lane> money_;
};
