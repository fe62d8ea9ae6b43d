// outlook_walk.cpp: the exact run, every outcome of the undecided games.
//
// The walk goes down the plan's levels (outlook_plan.h): every choice fixes a
// team's whole path, so the scores of all entries move by one vector add per
// choice. The last levels (the losers of round k+2, each one of two teams)
// are a block of independent binary choices walked in Gray order: one vector
// add per outcome. Best and worst finish are exact too: per block the
// entries' lowest and highest scores bound every rank, and only the entries
// whose bound could still move their best or worst are ranked at the
// outcomes of that block.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "pool/outlook_counter.h"
#include "pool/outlook_engine.h"
#include "pool/outlook_runner.h"

namespace {

// Exact runs split into at least this many tasks, so that the threads share
// them out evenly.
constexpr uint64_t kTaskTarget = 4096;

template <class Lane>
class ExactWalker {
 public:
  using L = Lanes<Lane>;
  using Vec = typename L::Vec;
  static constexpr int kLanes = L::kCount;

  ExactWalker(const OutlookPlan& p, const OutlookOptions& o)
      : plan_(p),
        options_(o),
        counter_(p, o),
        entries_(p.entries),
        padded_(p.padded_entries),
        vectors_(p.padded_entries / kLanes) {
    // The plan's own picks when they are of the lanes' type: one copy for
    // every thread, not one each (12.6 MB a thread on 100,000 entries).
    if constexpr (std::is_same_v<Lane, int16_t>) {
      picks_ = plan_.picks.data();
    } else {
      own_picks_.assign(plan_.picks.begin(), plan_.picks.end());
      picks_ = own_picks_.data();
    }
    const int levels = plan_.upper_levels + plan_.block_levels;
    depth_scores_.assign(static_cast<size_t>(levels + 2) * padded_,
                         std::numeric_limits<Lane>::min());
    for (int i = 0; i < entries_; ++i)
      depth_scores_[i] = static_cast<Lane>(plan_.decided_points[i]);
    depth_chance_.assign(levels + 2, 1.0);
    depth_next_mask_.assign(levels + 2, 0);
    block_scores_.assign(padded_, 0);
    block_low_.assign(padded_, 0);
    block_high_.assign(padded_, 0);
    level_diffs_.assign(static_cast<size_t>(std::max(plan_.block_levels, 1)) * padded_, 0);
    contender_scores_.assign(padded_, 0);
    contender_diffs_.assign(static_cast<size_t>(std::max(plan_.block_levels, 1)) * padded_, 0);
    block_mass_.assign(size_t{1} << plan_.block_levels, 0);
    winner_.fill(0);
  }

  OutlookTally& Tally() { return counter_.tally; }

  // Task `task`: the first `depth` levels fixed by the digits of `task`,
  // then every outcome below them.
  void RunTask(uint64_t task, int depth) {
    std::array<int, kFieldSize> digit{};
    for (int l = depth - 1; l >= 0; --l) {
      digit[l] = static_cast<int>(task % plan_.level_choices[l]);
      task /= plan_.level_choices[l];
    }
    for (int l = 0; l < depth; ++l) {
      const LevelChoices choices = ChoicesAt(plan_, l, winner_.data());
      if (!ChoiceValid(plan_, choices, choices.first + digit[l])) return;
      Choose(l, choices.first + digit[l]);
    }
    Descend(depth);
  }

  // Walks the block of binary levels below the scores `base`, of chance
  // `chance`, with the next round's sides `next_mask` fixed above it.
  [[gnu::always_inline]] inline void WalkBlockImpl(const Lane* base, double chance,
                                                   uint32_t next_mask);

 private:
  struct BlockLevel {
    int first_choice, second_choice;
    int next_bit;   // the game of round k+1 whose side the level's choice sets
    bool champion;  // the level chooses the champion
  };

  // dst += the points of alive team f winning every game from round k+1 up to top_game.
  [[gnu::always_inline]] inline void AddPath(Lane* dst, int f, int top_game) {
    const int top_round = RoundOf(top_game);
    for (int r = plan_.decided_rounds + 1; r <= top_round; ++r) {
      const int g = plan_.GameOf(f, r);
      winner_[g] = f;
      if (plan_.game_weight[g] == 0) continue;
      const Vec id = L::Splat(Lane(plan_.alive_ids[f]));
      const Vec weight = L::Splat(Lane(plan_.game_weight[g]));
      const Lane* picks = &picks_[static_cast<size_t>(g) * padded_];
      for (int v = 0; v < vectors_; ++v) {
        Vec x = L::Load(dst + v * kLanes);
        x += (L::Load(picks + v * kLanes) == id) & weight;
        L::Store(dst + v * kLanes, x);
      }
    }
  }

  // The common case: the contenders fit one or two vectors, kept in
  // registers, and only first place (with kRooting, also the rooting
  // guide's sides) is asked for. Tallies per contender, added once.
  //
  // The rooting guide needs, per game of round k+1, the mass in which an
  // entry is first and that game's first team wins. In the block, each such
  // game is either fixed (the same side in every outcome) or set by one
  // level's bit. So the walk keeps only running sums of first places (per
  // lane in the coin model, per contender and the block's mass otherwise)
  // and, at each flip of a level's bit, closes or opens that level's span of
  // "bit clear": the sums over the outcomes with the bit clear cost one step
  // per flip, not one per game and outcome.
  template <int NV, bool kRooting>
  [[gnu::always_inline]] inline void WalkFirstPlace(int contenders) {
    const int block_levels = levels_;
    std::array<std::array<Vec, NV>, 32> step;  // level l: + difference at 2l+1, - at 2l
    const int stride = NV * kLanes;
    for (int l = 0; l < block_levels; ++l)
      for (int v = 0; v < NV; ++v) {
        const Vec d = L::Load(&contender_diffs_[static_cast<size_t>(l) * stride + v * kLanes]);
        step[2 * l][v] = -d;
        step[2 * l + 1][v] = d;
      }
    std::array<uint64_t, 2 * 32> alone{}, shared{}, win_mass{}, share_mass{};
    Vec lane_alone[NV] = {};  // coin: outcomes in which each lane is first alone
    uint32_t mask = 0;
    uint64_t mass = 0;
    // kRooting: the running sums, and per level where its span of "bit
    // clear" opened and what its closed spans held (the masses in members,
    // reset here for the levels and contenders of the block alone).
    Vec lane_top[NV] = {};  // coin: outcomes in which each lane is first
    std::array<std::array<Vec, NV>, 8> top_open, top_clear;
    if constexpr (kRooting)
      for (int l = 0; l < block_levels; ++l) {
        for (int v = 0; v < NV; ++v) top_open[l][v] = top_clear[l][v] = Vec{};
        if (plan_.coin) continue;
        mass_open_[l] = mass_clear_[l] = 0;
        std::fill_n(win_open_[l].begin(), contenders, 0);
        std::fill_n(win_clear_[l].begin(), contenders, 0);
      }
    auto flip = [&](int l, bool set) {
      if (plan_.coin) {
        for (int v = 0; v < NV; ++v)
          if (set)
            top_clear[l][v] += lane_top[v] - top_open[l][v];
          else
            top_open[l][v] = lane_top[v];
      } else if (set) {
        mass_clear_[l] += mass - mass_open_[l];
        for (int x = 0; x < contenders; ++x) win_clear_[l][x] += win_mass[x] - win_open_[l][x];
      } else {
        mass_open_[l] = mass;
        for (int x = 0; x < contenders; ++x) win_open_[l][x] = win_mass[x];
      }
    };
    Vec scores[NV];
    for (int v = 0; v < NV; ++v) scores[v] = L::Load(contender_scores_.data() + v * kLanes);
    const uint32_t outcomes = uint32_t{1} << block_levels;
    for (uint32_t j = 0;;) {
      Vec most = scores[0];
      for (int v = 1; v < NV; ++v) most = L::Max(most, scores[v]);
      const Vec top = AllMax(most);  // the maximum in every lane
      Vec is_top[NV];
      Vec count{};
      for (int v = 0; v < NV; ++v) {
        is_top[v] = scores[v] == top;
        count += is_top[v];
      }
      const Vec sum = AllSum(count);  // minus the number at the top, in every lane
      const int ties = -static_cast<int>(sum[0]);
      if (plan_.coin) {
        // Alone-first tallies stay in lanes (at most 256 outcomes a block,
        // so int16 lanes do not overflow); only ties leave them.
        const Vec is_alone = sum == L::Splat(-1);
        for (int v = 0; v < NV; ++v) lane_alone[v] -= is_top[v] & is_alone;
        if constexpr (kRooting)
          for (int v = 0; v < NV; ++v) lane_top[v] -= is_top[v];
        if (ties != 1) {
          const uint64_t share = counter_.ShareOf(plan_.coin_mass, ties);
          for (int x = 0; x < contenders; ++x)
            if (is_top[x / kLanes][x % kLanes]) {
              ++shared[x];
              share_mass[x] += share;
            }
        }
      } else {
        const uint64_t outcome_mass = block_mass_[mask];
        mass += outcome_mass;
        const uint64_t share = counter_.ShareOf(outcome_mass, ties);
        for (int x = 0; x < contenders; ++x)
          if (is_top[x / kLanes][x % kLanes]) {
            ++(ties == 1 ? alone : shared)[x];
            win_mass[x] += outcome_mass;
            share_mass[x] += share;
          }
      }
      if (++j == outcomes) {
        if constexpr (kRooting)
          for (int l = 0; l < block_levels; ++l)
            if (!((mask >> l) & 1)) flip(l, true);  // close the spans still open
        break;
      }
      const int l = std::countr_zero(j);
      mask ^= 1u << l;
      if constexpr (kRooting) flip(l, (mask >> l) & 1);
      const auto& st = step[2 * l + ((mask >> l) & 1)];
      for (int v = 0; v < NV; ++v) scores[v] += st[v];
    }
    if (plan_.coin) {
      mass = plan_.coin_mass * outcomes;
      for (int x = 0; x < contenders; ++x) {
        alone[x] = static_cast<uint16_t>(lane_alone[x / kLanes][x % kLanes]);
        win_mass[x] = (alone[x] + shared[x]) * plan_.coin_mass;
        share_mass[x] += alone[x] * plan_.coin_mass;
      }
    }
    OutlookTally& tally = counter_.tally;
    tally.mass_total += mass;
    tally.outcomes += outcomes;
    const uint64_t champion_bit = uint64_t{1} << plan_.alive_slots[fixed_champion_];
    for (int x = 0; x < contenders; ++x) {
      if (alone[x] + shared[x] == 0) continue;
      const int i = contender_entries_[x];
      tally.first_alone[i] += alone[x];
      tally.first_shared[i] += shared[x];
      tally.win_mass[i] += win_mass[x];
      tally.share_mass[i] += share_mass[x];
      tally.champion_slots[i] |= champion_bit;
    }
    if constexpr (kRooting) {
      // The masses with level l's bit clear: in the coin model every outcome
      // has one mass, and each bit is clear in half of them.
      auto mass_clear = [&](int l) {
        return plan_.coin ? plan_.coin_mass * (outcomes / 2) : mass_clear_[l];
      };
      auto win_clear = [&](int l, int x) {
        return plan_.coin
                   ? static_cast<uint16_t>(top_clear[l][x / kLanes][x % kLanes]) * plan_.coin_mass
                   : win_clear_[l][x];
      };
      // A game's first team wins where its bit of the outcome's next_mask is
      // set: always or never for a game fixed in the block; for a level's
      // game, with the level's bit clear when the block's mask sets it.
      uint32_t fixed = block_next_mask_;
      for (int l = 0; l < block_levels; ++l) fixed &= ~(uint32_t{1} << block_[l].next_bit);
      for (uint32_t f = fixed; f; f &= f - 1) tally.next_side_mass[std::countr_zero(f)] += mass;
      for (int l = 0; l < block_levels; ++l) {
        const int gi = block_[l].next_bit;
        const bool clear_sets = (block_next_mask_ >> gi) & 1;
        tally.next_side_mass[gi] += clear_sets ? mass_clear(l) : mass - mass_clear(l);
      }
      for (int x = 0; x < contenders; ++x) {
        if (alone[x] + shared[x] == 0) continue;
        uint64_t* first_mass =
            &tally.next_first_mass[static_cast<size_t>(contender_entries_[x]) * plan_.next_games];
        for (uint32_t f = fixed; f; f &= f - 1) first_mass[std::countr_zero(f)] += win_mass[x];
        for (int l = 0; l < block_levels; ++l) {
          const int gi = block_[l].next_bit;
          const bool clear_sets = (block_next_mask_ >> gi) & 1;
          first_mass[gi] += clear_sets ? win_clear(l, x) : win_mass[x] - win_clear(l, x);
        }
      }
    }
  }

  // The same with prizes: per outcome the groups of tied contenders from
  // the top down to the last paid place (at most kMoneyWalkPlaces), their
  // places, prizes and winnings tallied per contender and added once.
  template <int NV>
  [[gnu::always_inline]] inline void WalkMoney(int contenders) {
    const int block_levels = levels_;
    std::array<std::array<Vec, NV>, 32> step;
    const int stride = NV * kLanes;
    for (int l = 0; l < block_levels; ++l)
      for (int v = 0; v < NV; ++v) {
        const Vec d = L::Load(&contender_diffs_[static_cast<size_t>(l) * stride + v * kLanes]);
        step[2 * l][v] = -d;
        step[2 * l + 1][v] = d;
      }
    const int paid = static_cast<int>(plan_.paid_places.size());
    const int need = std::min(plan_.walked_places, contenders);  // first place at least
    money_.assign(static_cast<size_t>(contenders) * (kMoneySlots + paid), 0);
    winnings_.assign(static_cast<size_t>(contenders) * WinningsTally::kDenseTies, 0);
    OutlookTally& tally = counter_.tally;
    Vec scores[NV];
    for (int v = 0; v < NV; ++v) scores[v] = L::Load(contender_scores_.data() + v * kLanes);
    const Vec lowest = L::Splat(std::numeric_limits<Lane>::min());
    Vec alone_at[kMoneyWalkPlaces][NV] = {};  // coin: outcomes alone at each rank, per lane
    const uint32_t outcomes = uint32_t{1} << block_levels;
    uint32_t mask = 0;
    uint64_t total = 0;
    for (uint32_t j = 0;;) {
      const uint64_t mass = plan_.coin ? plan_.coin_mass : block_mass_[mask];
      total += mass;
      Vec below = lowest;
      for (int covered = 0; covered < need;) {
        Vec most = lowest;
        for (int v = 0; v < NV; ++v)
          most = L::Max(most, covered == 0 ? scores[v] : (scores[v] < below ? scores[v] : lowest));
        const Vec top = AllMax(most);
        Vec is_top[NV];
        Vec count{};
        for (int v = 0; v < NV; ++v) {
          is_top[v] = scores[v] == top;
          count += is_top[v];
        }
        const int ties = -static_cast<int>(AllSum(count)[0]);
        if (plan_.coin && ties == 1) {
          // Coin: an entry alone at a rank takes what the rank alone
          // decides; counted in lanes (at most 256 outcomes a block, so
          // int16 lanes do not overflow) and paid out after the block.
          for (int v = 0; v < NV; ++v) alone_at[covered][v] -= is_top[v];
          below = top;
          ++covered;
          continue;
        }
        const OutlookPlan::GroupPrize prize = plan_.PrizeOfGroup(covered + 1, ties);
        if (covered == 0 || prize.place >= 0 || prize.paid) {
          const uint64_t share = covered == 0 ? counter_.ShareOf(mass, ties) : 0;
          const unsigned __int128 mass_cents =
              static_cast<unsigned __int128>(mass) * static_cast<uint64_t>(prize.cents);
          for (int v = 0; v < NV; ++v)
            for (uint32_t bits = LaneMask(is_top[v]); bits != 0; bits &= bits - 1) {
              const int x = v * kLanes + std::countr_zero(bits);
              uint64_t* m = &money_[static_cast<size_t>(x) * (kMoneySlots + paid)];
              if (covered == 0) {
                ++m[ties == 1 ? kAlone : kShared];
                m[kWinMass] += mass;
                m[kShareMass] += share;
              }
              if (prize.place >= 0) ++m[kMoneySlots + prize.place];
              if (prize.paid) {
                ++m[kInMoney];
                m[kInMoneyMass] += mass;
                if (ties <= WinningsTally::kDenseTies)
                  winnings_[static_cast<size_t>(x) * WinningsTally::kDenseTies + ties - 1] +=
                      mass_cents;
                else
                  tally.winnings.Add(contender_entries_[x], ties, mass_cents);
              }
            }
        }
        below = top;
        covered += ties;
      }
      if (++j == outcomes) break;
      const int l = std::countr_zero(j);
      mask ^= 1u << l;
      const auto& st = step[2 * l + ((mask >> l) & 1)];
      for (int v = 0; v < NV; ++v) scores[v] += st[v];
    }
    tally.mass_total += total;
    tally.outcomes += outcomes;
    const uint64_t champion_bit = uint64_t{1} << plan_.alive_slots[fixed_champion_];
    for (int x = 0; x < contenders; ++x) {
      uint64_t* m = &money_[static_cast<size_t>(x) * (kMoneySlots + paid)];
      const int i = contender_entries_[x];
      for (int rank = 1; plan_.coin && rank <= need; ++rank) {
        const uint64_t n = static_cast<uint16_t>(alone_at[rank - 1][x / kLanes][x % kLanes]);
        if (n == 0) continue;
        const OutlookPlan::GroupPrize prize = plan_.PrizeOfGroup(rank, 1);
        if (rank == 1) {
          m[kAlone] += n;
          m[kWinMass] += n * plan_.coin_mass;
          m[kShareMass] += n * plan_.coin_mass;
        }
        if (prize.place >= 0) m[kMoneySlots + prize.place] += n;
        if (prize.paid) {
          m[kInMoney] += n;
          m[kInMoneyMass] += n * plan_.coin_mass;
          winnings_[static_cast<size_t>(x) * WinningsTally::kDenseTies] +=
              static_cast<unsigned __int128>(n * plan_.coin_mass) *
              static_cast<uint64_t>(prize.cents);
        }
      }
      if (m[kAlone] + m[kShared] > 0) {
        tally.first_alone[i] += m[kAlone];
        tally.first_shared[i] += m[kShared];
        tally.win_mass[i] += m[kWinMass];
        tally.share_mass[i] += m[kShareMass];
        tally.champion_slots[i] |= champion_bit;
      }
      tally.in_money[i] += m[kInMoney];
      tally.in_money_mass[i] += m[kInMoneyMass];
      for (int k = 0; k < paid; ++k)
        tally.place_counts[static_cast<size_t>(i) * paid + k] += m[kMoneySlots + k];
      for (int t = 1; t <= WinningsTally::kDenseTies; ++t)
        if (const auto w = winnings_[static_cast<size_t>(x) * WinningsTally::kDenseTies + t - 1])
          tally.winnings.Add(i, t, w);
    }
  }

  // Drops the candidates whose rank cannot move in this block after all,
  // by pairs: j can pass i only if some choice puts it ahead, counting that
  // both move together where they picked alike.
  void PairwiseFilter() {
    std::vector<int>& candidates = counter_.candidates;
    const OutlookTally& tally = counter_.tally;
    size_t keep = 0;
    for (int i : candidates) {
      int32_t always = 0, sometimes = 0;
      for (int j = 0; j < entries_; ++j) {
        if (j == i) continue;
        int32_t low_lead = int32_t{block_scores_[j]} - block_scores_[i], high_lead = low_lead;
        for (int l = 0; l < levels_; ++l) {
          const Lane* d = &level_diffs_[static_cast<size_t>(l) * padded_];
          const int32_t x = int32_t{d[j]} - d[i];
          (x > 0 ? high_lead : low_lead) += x;
        }
        always += low_lead > 0;
        sometimes += high_lead > 0;
      }
      if (1 + always < tally.best[i] || 1 + sometimes > tally.worst[i]) candidates[keep++] = i;
    }
    candidates.resize(keep);
  }

  [[gnu::always_inline]] inline int ChampionOf(uint32_t mask) const {
    if (levels_ > 0 && block_[0].champion)
      return (mask & 1) ? block_[0].second_choice : block_[0].first_choice;
    return fixed_champion_;
  }
  // The Gray walk over the block: `n` scores from `scores` and per level the
  // differences from `diffs` (`stride` apart); `map` gives their entries.
  template <int NV>
  [[gnu::always_inline]] inline void Walk(Lane* scores, int n, const Lane* diffs, int stride,
                                          const int* map) {
    const int nv = NV > 0 ? NV : (n + kLanes - 1) / kLanes;
    const uint32_t outcomes = uint32_t{1} << levels_;
    uint32_t next_mask = block_next_mask_;
    uint32_t mask = 0;
    counter_.template Count<NV>(scores, n, map, plan_.coin ? plan_.coin_mass : block_mass_[0],
                                ChampionOf(0), next_mask, false);
    for (uint32_t j = 1; j < outcomes; ++j) {
      const int l = std::countr_zero(j);
      mask ^= 1u << l;
      const Lane* d = diffs + static_cast<size_t>(l) * stride;
      if ((mask >> l) & 1) {
        for (int v = 0; v < nv; ++v)
          L::Store(scores + v * kLanes, L::Load(scores + v * kLanes) + L::Load(d + v * kLanes));
      } else {
        for (int v = 0; v < nv; ++v)
          L::Store(scores + v * kLanes, L::Load(scores + v * kLanes) - L::Load(d + v * kLanes));
      }
      next_mask ^= uint32_t{1} << block_[l].next_bit;
      counter_.template Count<NV>(scores, n, map, plan_.coin ? plan_.coin_mass : block_mass_[mask],
                                  ChampionOf(mask), next_mask, false);
    }
  }
  [[gnu::always_inline]] inline void WalkAny(Lane* scores, int n, const Lane* diffs, int stride,
                                             const int* map) {
    switch ((n + kLanes - 1) / kLanes) {
      case 1: return Walk<1>(scores, n, diffs, stride, map);
      case 2: return Walk<2>(scores, n, diffs, stride, map);
      case 3: return Walk<3>(scores, n, diffs, stride, map);
      case 4: return Walk<4>(scores, n, diffs, stride, map);
      case 7: return Walk<7>(scores, n, diffs, stride, map);
      default: return Walk<0>(scores, n, diffs, stride, map);
    }
  }

  void WalkBlock(const Lane* base, double chance, uint32_t next_mask);

  // Fixes choice f of `level` for the levels below it.
  void Choose(int level, int f) {
    const LevelChoices choices = ChoicesAt(plan_, level, winner_.data());
    Lane* dst = &depth_scores_[static_cast<size_t>(level + 1) * padded_];
    std::memcpy(dst, &depth_scores_[static_cast<size_t>(level) * padded_], sizeof(Lane) * padded_);
    AddPath(dst, f, choices.top_game);
    depth_chance_[level + 1] = depth_chance_[level] * ChoiceChance(plan_, choices, f);
    depth_next_mask_[level + 1] =
        depth_next_mask_[level] | ((f & 1) == 0 ? uint32_t{1} << (f >> 1) : 0u);
  }
  void Descend(int level) {
    if (level == plan_.upper_levels) {
      WalkBlock(&depth_scores_[static_cast<size_t>(level) * padded_], depth_chance_[level],
                depth_next_mask_[level]);
      return;
    }
    const LevelChoices choices = ChoicesAt(plan_, level, winner_.data());
    for (int c = 0; c < choices.count; ++c) {
      if (!ChoiceValid(plan_, choices, choices.first + c)) continue;
      Choose(level, choices.first + c);
      Descend(level + 1);
    }
  }

  const OutlookPlan& plan_;
  const OutlookOptions& options_;
  OutcomeCounter<Lane> counter_;
  const int entries_, padded_, vectors_;
  const Lane* picks_;            // kGames x padded_
  std::vector<Lane> own_picks_;  // the picks as lanes wider than the plan's
  std::vector<Lane>
      depth_scores_;  // per level, padded_ each: the scores with the levels above fixed
  std::vector<double> depth_chance_;       // per level: the chance of the choices above
  std::vector<uint32_t> depth_next_mask_;  // per level: the next round's sides fixed above
  std::array<int, kGames> winner_{};       // alive index of each fixed game's winner
  // The block being walked: its scores, their bounds, per level the
  // difference between its two choices, and each outcome's mass.
  std::vector<Lane> block_scores_, block_low_, block_high_, level_diffs_;
  std::vector<uint64_t> block_mass_;
  std::vector<BlockLevel> block_;
  ScoresAbove<Lane> above_low_, above_high_;
  int levels_ = 0;          // levels of the block walked: those with two choices left
  int fixed_champion_ = 0;  // when no level of the block chooses the champion
  uint32_t block_next_mask_ = 0;
  // The entries that can be first in the block, and their scores and differences packed.
  std::vector<int> contender_entries_;
  std::vector<Lane> contender_scores_, contender_diffs_;
  // WalkMoney's tallies per contender: the slots below, then one per paid
  // place; and its winnings by tie.
  static constexpr int kMoneyWalkPlaces = 8;
  enum : int { kAlone, kShared, kWinMass, kShareMass, kInMoney, kInMoneyMass, kMoneySlots };
  std::vector<uint64_t> money_;
  std::vector<unsigned __int128> winnings_;
  // The rooting guide's sums of WalkFirstPlace outside the coin model (whose
  // counts stay in lanes), per level of the block (at most 8) and contender.
  std::array<std::array<uint64_t, 2 * 32>, 8> win_open_, win_clear_;
  std::array<uint64_t, 8> mass_open_, mass_clear_;
};

template <class Lane>
inline void ExactWalker<Lane>::WalkBlockImpl(const Lane* base, double chance, uint32_t next_mask) {
  std::memcpy(block_scores_.data(), base, sizeof(Lane) * padded_);
  std::memcpy(block_low_.data(), base, sizeof(Lane) * padded_);
  std::memcpy(block_high_.data(), base, sizeof(Lane) * padded_);
  block_.clear();
  std::array<double, 2 * kFieldSize> chance_of{};
  int l = 0;
  for (int b = 0; b < plan_.block_levels; ++b) {
    const int level = plan_.upper_levels + b;
    const LevelChoices choices = ChoicesAt(plan_, level, winner_.data());
    const int f0 = choices.first, f1 = choices.first + 1;
    const bool valid0 = ChoiceValid(plan_, choices, f0), valid1 = ChoiceValid(plan_, choices, f1);
    if (!valid0 && !valid1) return;
    if (!valid0 || !valid1) {
      // A decided game leaves one choice: its points go into the block's
      // scores and bounds alike.
      const int f = valid0 ? f0 : f1;
      for (Lane* scores : {block_scores_.data(), block_low_.data(), block_high_.data()})
        AddPath(scores, f, choices.top_game);
      if (!plan_.coin) chance *= ChoiceChance(plan_, choices, f);
      if ((f & 1) == 0) next_mask |= uint32_t{1} << (f >> 1);
      continue;
    }
    block_.push_back({f0, f1, f0 >> 1, plan_.level_game[level] < 0});
    if (!plan_.coin) {
      chance_of[2 * l] = ChoiceChance(plan_, choices, f0);
      chance_of[2 * l + 1] = ChoiceChance(plan_, choices, f1);
    }
    next_mask |= uint32_t{1} << (f0 >> 1);
    // The level's difference: the points of f1's path (one game) less f0's.
    Lane* d = &level_diffs_[static_cast<size_t>(l) * padded_];
    std::fill(d, d + padded_, Lane{0});
    AddPath(d, f1, choices.top_game);
    {
      // f0's points go into the block's scores and bounds, then come off d.
      const int g = choices.top_game;
      const Vec id = L::Splat(Lane(plan_.alive_ids[f0]));
      const Vec weight = L::Splat(Lane(plan_.game_weight[g]));
      const Lane* picks = &picks_[static_cast<size_t>(g) * padded_];
      for (int v = 0; v < vectors_; ++v) {
        const Vec a0 = (L::Load(picks + v * kLanes) == id) & weight;
        const Vec a1 = L::Load(d + v * kLanes);
        L::Store(block_scores_.data() + v * kLanes,
                 L::Load(block_scores_.data() + v * kLanes) + a0);
        L::Store(block_low_.data() + v * kLanes,
                 L::Load(block_low_.data() + v * kLanes) + (a0 < a1 ? a0 : a1));
        L::Store(block_high_.data() + v * kLanes,
                 L::Load(block_high_.data() + v * kLanes) + (a0 > a1 ? a0 : a1));
        L::Store(d + v * kLanes, a1 - a0);
      }
    }
    ++l;
  }
  const int block_levels = levels_ = l;
  const uint32_t outcomes = uint32_t{1} << block_levels;
  if (!plan_.coin) {
    block_mass_[0] = 0;
    std::array<double, 1 << 8> small{};
    std::vector<double> large;
    double* p = small.data();
    if (outcomes > small.size()) {
      large.assign(outcomes, 0);
      p = large.data();
    }
    p[0] = chance;
    for (int l = 0; l < block_levels; ++l)
      for (uint32_t mask = 0; mask < (1u << l); ++mask) {
        const double with_second = p[mask] * chance_of[2 * l + 1];
        p[mask] = p[mask] * chance_of[2 * l];
        p[mask | (1u << l)] = with_second;
      }
    for (uint32_t mask = 0; mask < outcomes; ++mask)
      block_mass_[mask] = static_cast<uint64_t>(std::llround(std::ldexp(p[mask], kFixedShift)));
  }
  // Candidates for a new best or worst finish somewhere in this block.
  std::vector<int>& candidates = counter_.candidates;
  const OutlookTally& tally = counter_.tally;
  candidates.clear();
  above_low_.Build(block_low_.data(), entries_);
  above_high_.Build(block_high_.data(), entries_);
  for (int i = 0; i < entries_; ++i) {
    const int32_t best_possible = 1 + above_low_.Count(block_high_[i]);
    const int32_t worst_possible =
        1 + above_high_.Count(block_low_[i]) - (block_high_[i] > block_low_[i] ? 1 : 0);
    if (best_possible < tally.best[i] || worst_possible > tally.worst[i]) candidates.push_back(i);
  }
  if (!candidates.empty() && candidates.size() * block_levels <= 4 * static_cast<size_t>(outcomes))
    PairwiseFilter();
  fixed_champion_ = plan_.decided_rounds == kRounds ? 0 : winner_[kGames - 1];
  block_next_mask_ = next_mask;
  if (!candidates.empty())
    return WalkAny(block_scores_.data(), entries_, level_diffs_.data(), padded_, nullptr);
  // Only entries with fewer than plan_.walked_places entries surely ahead
  // (whose low score beats their high one) can be first, or at a paid
  // place, in the block; the ranks and ties among them are those of the
  // pool down to that place: walk their scores alone, packed.
  contender_entries_.clear();
  for (int i = 0; i < entries_; ++i)
    if (above_low_.Count(block_high_[i]) < plan_.walked_places) contender_entries_.push_back(i);
  const int contenders = static_cast<int>(contender_entries_.size());
  const int stride = (contenders + kLanes - 1) / kLanes * kLanes;
  std::fill(contender_scores_.begin(), contender_scores_.begin() + stride,
            std::numeric_limits<Lane>::min());
  for (int x = 0; x < contenders; ++x) contender_scores_[x] = block_scores_[contender_entries_[x]];
  for (int l = 0; l < block_levels; ++l) {
    Lane* packed = &contender_diffs_[static_cast<size_t>(l) * stride];
    const Lane* d = &level_diffs_[static_cast<size_t>(l) * padded_];
    std::fill(packed, packed + stride, Lane{0});
    for (int x = 0; x < contenders; ++x) packed[x] = d[contender_entries_[x]];
  }
  const bool in_registers = !(block_levels > 0 && block_[0].champion) && block_levels <= 8;
  const bool first_place_only = in_registers && !plan_.money;
  // The money walk keeps no rooting sums: with the guide asked, WalkAny.
  const bool money =
      in_registers && !options_.rooting && plan_.money && plan_.top_paid <= kMoneyWalkPlaces;
  if (first_place_only && stride == kLanes)
    options_.rooting ? WalkFirstPlace<1, true>(contenders) : WalkFirstPlace<1, false>(contenders);
  else if (first_place_only && stride == 2 * kLanes)
    options_.rooting ? WalkFirstPlace<2, true>(contenders) : WalkFirstPlace<2, false>(contenders);
  else if (money && stride == kLanes)
    WalkMoney<1>(contenders);
  else if (money && stride == 2 * kLanes)
    WalkMoney<2>(contenders);
  else if (money && stride == 3 * kLanes)
    WalkMoney<3>(contenders);
  else if (money && stride == 4 * kLanes)
    WalkMoney<4>(contenders);
  else
    WalkAny(contender_scores_.data(), contenders, contender_diffs_.data(), stride,
            contender_entries_.data());
}

__attribute__((target_clones("avx2", "default"))) void WalkBlock16(ExactWalker<int16_t>& walker,
                                                                   const int16_t* base,
                                                                   double chance,
                                                                   uint32_t next_mask) {
  walker.WalkBlockImpl(base, chance, next_mask);
}
__attribute__((target_clones("avx2", "default"))) void WalkBlock32(ExactWalker<int32_t>& walker,
                                                                   const int32_t* base,
                                                                   double chance,
                                                                   uint32_t next_mask) {
  walker.WalkBlockImpl(base, chance, next_mask);
}
template <>
void ExactWalker<int16_t>::WalkBlock(const int16_t* base, double chance, uint32_t next_mask) {
  WalkBlock16(*this, base, chance, next_mask);
}
template <>
void ExactWalker<int32_t>::WalkBlock(const int32_t* base, double chance, uint32_t next_mask) {
  WalkBlock32(*this, base, chance, next_mask);
}

template <class Lane>
OutlookTally Walk(const OutlookPlan& plan, const OutlookOptions& options) {
  // Tasks: the first `depth` levels fixed, enough of them to share out.
  int depth = 0;
  uint64_t tasks = 1;
  while (depth < plan.upper_levels && tasks < kTaskTarget) tasks *= plan.level_choices[depth++];
  const uint64_t part = options.shard_index, parts = options.shard_count;
  const uint64_t first = tasks * part / parts, last = tasks * (part + 1) / parts;
  const uint64_t per_task = (uint64_t{1} << plan.games_left) / tasks;
  return RunOutlookTasks<ExactWalker<Lane>>(
      plan, options, first, last, per_task, per_task * (last - first),
      [&] { return std::make_unique<ExactWalker<Lane>>(plan, options); },
      [depth](ExactWalker<Lane>& walker, uint64_t task) { walker.RunTask(task, depth); });
}

}  // namespace

OutlookTally WalkOutlook(const OutlookPlan& plan, const OutlookOptions& options) {
  return plan.wide ? Walk<int32_t>(plan, options) : Walk<int16_t>(plan, options);
}
