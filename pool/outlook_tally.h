// outlook_tally.h: the integer results that one thread of an outlook run
// adds up. Summing tallies is associative and commutative, so the threads'
// tallies give the same total in any order. Part of the engine behind
// outlook.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "pool/outlook.h"

// The winnings of every entry by tie (OutlookTieWinnings): ties of up to
// kDenseTies entries in a table, larger ones (many entries on one score at
// the top) in a map.
struct WinningsTally {
  static constexpr int kDenseTies = 4;
  std::vector<unsigned __int128> dense;                    // entry x tie 1..kDenseTies
  std::unordered_map<uint64_t, unsigned __int128> sparse;  // by entry << 32 | tie

  void Init(int entries, bool money) {
    dense.assign(money ? static_cast<size_t>(entries) * kDenseTies : 0, 0);
    sparse.clear();
  }
  [[gnu::always_inline]] void Add(int entry, int tie, unsigned __int128 mass_cents) {
    if (tie <= kDenseTies)
      dense[static_cast<size_t>(entry) * kDenseTies + tie - 1] += mass_cents;
    else
      sparse[uint64_t(entry) << 32 | uint32_t(tie)] += mass_cents;
  }
  void Add(const WinningsTally& other) {
    for (size_t i = 0; i < dense.size(); ++i) dense[i] += other.dense[i];
    for (const auto& [key, mass_cents] : other.sparse) sparse[key] += mass_cents;
  }
  // Per entry, the ties with winnings, ascending.
  std::vector<std::vector<OutlookTieWinnings>> ByEntry(int entries) const {
    std::vector<std::vector<OutlookTieWinnings>> out(entries);
    if (dense.empty()) return out;
    for (int e = 0; e < entries; ++e)
      for (int t = 1; t <= kDenseTies; ++t)
        if (const auto v = dense[static_cast<size_t>(e) * kDenseTies + t - 1]; v != 0)
          out[e].push_back({t, v});
    for (const auto& [key, mass_cents] : sparse)
      if (mass_cents != 0)
        out[key >> 32].push_back({static_cast<int32_t>(key & 0xffffffff), mass_cents});
    for (auto& ties : out)
      std::sort(ties.begin(), ties.end(),
                [](const auto& a, const auto& b) { return a.tie < b.tie; });
    return out;
  }
};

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
  // Prizes, per entry (empty without):
  std::vector<uint64_t> in_money, in_money_mass;
  std::vector<uint64_t> place_counts;  // entry x paid place
  WinningsTally winnings;

  // The memory of one tally of `entries` entries, with the money's counts
  // when `money`.
  static size_t Bytes(int entries, int next_games, bool money = false, int paid_places = 0) {
    size_t per_entry = 5 * sizeof(uint64_t) + 2 * sizeof(int32_t) + next_games * sizeof(uint64_t);
    if (money)
      per_entry += (2 + paid_places) * sizeof(uint64_t) +
                   WinningsTally::kDenseTies * sizeof(unsigned __int128);
    return static_cast<size_t>(entries) * per_entry + next_games * sizeof(uint64_t);
  }
  void Init(int entries, int next_games, bool money = false, int paid_places = 0) {
    in_money.assign(money ? entries : 0, 0);
    in_money_mass.assign(money ? entries : 0, 0);
    place_counts.assign(money ? static_cast<size_t>(entries) * paid_places : 0, 0);
    winnings.Init(entries, money);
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
    for (size_t i = 0; i < in_money.size(); ++i) {
      in_money[i] += other.in_money[i];
      in_money_mass[i] += other.in_money_mass[i];
    }
    for (size_t i = 0; i < place_counts.size(); ++i) place_counts[i] += other.place_counts[i];
    winnings.Add(other.winnings);
    mass_total += other.mass_total;
    outcomes += other.outcomes;
  }
  void Rank(int entry, int32_t rank) {
    best[entry] = std::min(best[entry], rank);
    worst[entry] = std::max(worst[entry], rank);
  }
};
