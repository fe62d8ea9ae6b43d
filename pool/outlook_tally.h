// outlook_tally.h: the integer results that one thread of an outlook run
// adds up. Summing tallies is associative and commutative, so the threads'
// tallies give the same total in any order. Part of the engine behind
// outlook.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

struct OutlookTally {
  // Per entry:
  std::vector<uint64_t> first_alone;     // outcomes in which it alone is first
  std::vector<uint64_t> first_shared;    // outcomes in which it is first with others
  std::vector<uint64_t> win_mass;        // mass of the outcomes in which it is first
  std::vector<uint64_t> share_mass;      // mass of its share of first place
  std::vector<uint64_t> champion_slots;  // bit s: first once with field slot s as champion
  std::vector<int32_t> best, worst;      // best and worst rank
  // Entry x next game: mass in which it is first and that game's first team wins.
  std::vector<uint64_t> next_first_mass;
  std::vector<uint64_t> next_side_mass;  // per next game: mass in which its first team wins
  uint64_t mass_total = 0;
  uint64_t outcomes = 0;

  // The memory of one tally of `entries` entries.
  static size_t Bytes(int entries, int next_games) {
    return static_cast<size_t>(entries) *
               (5 * sizeof(uint64_t) + 2 * sizeof(int32_t) + next_games * sizeof(uint64_t)) +
           next_games * sizeof(uint64_t);
  }
  void Init(int entries, int next_games) {
    first_alone.assign(entries, 0);
    first_shared.assign(entries, 0);
    win_mass.assign(entries, 0);
    share_mass.assign(entries, 0);
    champion_slots.assign(entries, 0);
    next_first_mass.assign(static_cast<size_t>(entries) * next_games, 0);
    next_side_mass.assign(next_games, 0);
    best.assign(entries, std::numeric_limits<int32_t>::max());
    worst.assign(entries, 0);
  }
  void Add(const OutlookTally& other) {
    for (size_t i = 0; i < first_alone.size(); ++i) {
      first_alone[i] += other.first_alone[i];
      first_shared[i] += other.first_shared[i];
      win_mass[i] += other.win_mass[i];
      share_mass[i] += other.share_mass[i];
      champion_slots[i] |= other.champion_slots[i];
      best[i] = std::min(best[i], other.best[i]);
      worst[i] = std::max(worst[i], other.worst[i]);
    }
    for (size_t i = 0; i < next_first_mass.size(); ++i)
      next_first_mass[i] += other.next_first_mass[i];
    for (size_t i = 0; i < next_side_mass.size(); ++i) next_side_mass[i] += other.next_side_mass[i];
    mass_total += other.mass_total;
    outcomes += other.outcomes;
  }
  void Rank(int entry, int32_t rank) {
    best[entry] = std::min(best[entry], rank);
    worst[entry] = std::max(worst[entry], rank);
  }
};
