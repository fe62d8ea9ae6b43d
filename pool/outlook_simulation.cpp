// outlook_simulation.cpp: simulated tournaments. Tournament n is drawn from
// the seed and n alone, so the samples, and every count made of them, are
// the same whichever thread or shard draws them.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "pool/outlook_counter.h"
#include "pool/outlook_engine.h"
#include "pool/outlook_runner.h"

namespace {

// The size of a task is also the step of the progress count.
constexpr uint64_t kTournamentsPerTask = 1024;

// Added to the state before each draw. Being odd, it takes the state through all 2^64 values
// before one repeats.
constexpr uint64_t kGolden = 0x9e3779b97f4a7c15ULL;
// SplitMix64's finaliser: every bit of the result depends on every bit of z.
uint64_t Mix(uint64_t z) {
  // Each step can be undone (a shifted xor, or a product with an odd constant), so different
  // inputs never give the same result.
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Draws tournaments one at a time into its own buffers and hands each finished one to counter_.
// The buffers are reused and unguarded, so each thread needs its own instance.
template <class Lane>
class Simulator {
 public:
  using L = Lanes<Lane>;
  using Vec = typename L::Vec;
  static constexpr int kLanes = L::kCount;

  Simulator(const OutlookPlan& p, const OutlookOptions& o)
      : plan_(p),
        options_(o),
        counter_(p, o),
        padded_(p.padded_entries),
        vectors_(p.padded_entries / kLanes) {
    // Widened to Lane so that picks and scores line up lane by lane in the vector loop.
    picks_.assign(plan_.picks.begin(), plan_.picks.end());
    decided_scores_.assign(padded_, std::numeric_limits<Lane>::min());
    for (int i = 0; i < plan_.entries; ++i)
      decided_scores_[i] = static_cast<Lane>(plan_.decided_points[i]);
    scores_.assign(padded_, 0);
    winner_.fill(0);
  }

  OutlookTally& Tally() { return counter_.tally; }

  // Tournaments first .. last-1.
  [[gnu::always_inline]] inline void SimulateImpl(uint64_t first, uint64_t last) {
    const uint64_t key = Mix(options_.seed + kGolden);
    const int k = plan_.decided_rounds;
    for (uint64_t n = first; n < last; ++n) {
      // Restarting from the key and n for each tournament, not running on from the last, is what
      // makes the split into tasks irrelevant.
      uint64_t state = Mix(key ^ Mix(n + kGolden));
      std::memcpy(scores_.data(), decided_scores_.data(), sizeof(Lane) * padded_);
      uint32_t next_mask = 0;
      // Rounds must go upwards, since each game reads the winners stored for its two feeders.
      for (int r = k + 1; r <= kRounds; ++r)
        for (int j = 0; j < GamesInRound(r); ++j) {
          const int g = FirstGameOfRound(r) + j;
          const int a = r == k + 1 ? 2 * j : winner_[FirstGameOfRound(r - 1) + 2 * j];
          const int b = r == k + 1 ? 2 * j + 1 : winner_[FirstGameOfRound(r - 1) + 2 * j + 1];
          // The state advances for decided games as well, so fixing one game leaves the draws of
          // the others unchanged under the same seed.
          state += kGolden;
          // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1: a
          // chance of 1 always wins and a chance of 0 never does.
          const double u = static_cast<double>(Mix(state) >> 11) * 0x1.0p-53;
          const int game_winner = plan_.decided[g]            ? plan_.decided_winner[g]
                                  : u < plan_.WinChance(a, b) ? a
                                                              : b;
          if (r == k + 1 && game_winner == a) next_mask |= uint32_t{1} << j;
          winner_[g] = game_winner;
          // Skipping is allowed only after winner_ is stored, because the next round needs it even
          // when the game scores nothing.
          if (plan_.game_weight[g] == 0) continue;
          const Vec id = L::Splat(Lane(plan_.alive_ids[game_winner]));
          const Vec weight = L::Splat(Lane(plan_.game_weight[g]));
          const Lane* picks = &picks_[static_cast<size_t>(g) * padded_];
          Lane* scores = scores_.data();
          // An equal lane compares to all ones, so the mask keeps the whole weight, and any other
          // lane gives 0. Padding picks of -1 match no id, which leaves the padding scores at the
          // lowest value.
          for (int v = 0; v < vectors_; ++v)
            L::Store(scores + v * kLanes,
                     L::Load(scores + v * kLanes) + ((L::Load(picks + v * kLanes) == id) & weight));
        }
      // Every sample has the same mass; 2^31 tournaments of 2^32 add up to 2^63, which still fits
      // 64 bits. With all rounds decided nothing is drawn, and the champion is the one team alive,
      // index 0.
      counter_.template Count<0>(scores_.data(), plan_.entries, nullptr, kSampleMass,
                                 k == kRounds ? 0 : winner_[kGames - 1], next_mask, true);
    }
  }
  void Simulate(uint64_t first, uint64_t last);

 private:
  const OutlookPlan& plan_;
  const OutlookOptions& options_;
  OutcomeCounter<Lane> counter_;
  const int padded_, vectors_;
  std::vector<Lane> picks_;  // kGames x padded_
  std::vector<Lane>
      decided_scores_;        // the points of the decided games, padding at the lowest value
  std::vector<Lane> scores_;  // of the tournament being drawn
  std::array<int, kGames> winner_{};  // alive index of each game's winner in it
};

// Compiled once for AVX2 and once for the baseline, with the choice made by the processor at run
// time. SimulateImpl is forced inline so that its loops are built for each of the two.
__attribute__((target_clones("avx2", "default"))) void Simulate16(Simulator<int16_t>& simulator,
                                                                  uint64_t first, uint64_t last) {
  simulator.SimulateImpl(first, last);
}
__attribute__((target_clones("avx2", "default"))) void Simulate32(Simulator<int32_t>& simulator,
                                                                  uint64_t first, uint64_t last) {
  simulator.SimulateImpl(first, last);
}
template <>
void Simulator<int16_t>::Simulate(uint64_t first, uint64_t last) {
  Simulate16(*this, first, last);
}
template <>
void Simulator<int32_t>::Simulate(uint64_t first, uint64_t last) {
  Simulate32(*this, first, last);
}

template <class Lane>
OutlookTally Run(const OutlookPlan& plan, const OutlookOptions& options) {
  const uint64_t part = options.shard_index, parts = options.shard_count;
  // Neighbouring shards meet without gap or overlap: 10 tournaments in 3 shards give 0-3, 3-6 and
  // 6-10, each end exclusive.
  const uint64_t first = options.tournaments * part / parts,
                 last = options.tournaments * (part + 1) / parts;
  // Rounded up, so the last task may be short: 2500 tournaments make 3 tasks, the last of 452,
  // which the min below cuts off at the shard's end.
  const uint64_t tasks = (last - first + kTournamentsPerTask - 1) / kTournamentsPerTask;
  return RunOutlookTasks<Simulator<Lane>>(
      plan, options, 0, tasks, kTournamentsPerTask, last - first,
      [&] { return std::make_unique<Simulator<Lane>>(plan, options); },
      [first, last](Simulator<Lane>& simulator, uint64_t task) {
        const uint64_t begin = first + task * kTournamentsPerTask;
        simulator.Simulate(begin, std::min(last, begin + kTournamentsPerTask));
      });
}

}  // namespace

OutlookTally SimulateOutlook(const OutlookPlan& plan, const OutlookOptions& options) {
  return plan.wide ? Run<int32_t>(plan, options) : Run<int16_t>(plan, options);
}
