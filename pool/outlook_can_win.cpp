// outlook_can_win.cpp: the can-win search. A depth-first search over the
// exact walk's choices (outlook_plan.h) for an outcome in which one entry
// has at least as many points as every other. For each rival it keeps a
// lower bound of the rival's lead over the entry: the fixed games exactly,
// each open game at its most favourable winner for the entry. Its nodes are
// counted, so that the answer never depends on the machine.
#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

#include "pool/outlook_engine.h"
#include "pool/outlook_runner.h"

namespace {

class CanWinSearch {
 public:
  explicit CanWinSearch(const OutlookPlan& plan)
      : plan_(plan), levels_(plan.upper_levels + plan.block_levels) {}

  OutlookCanWin Run(int entry, uint64_t budget) {
    entry_ = entry;
    budget_ = budget;
    nodes_ = 0;
    rivals_.clear();
    lead_.clear();
    std::vector<int> open;
    for (int g = 0; g < kGames; ++g)
      if (RoundOf(g) > plan_.decided_rounds) open.push_back(g);
    std::vector<int32_t> row(kGames);
    open_part_.clear();
    for (int j = 0; j < plan_.entries; ++j) {
      if (j == entry_) continue;
      int32_t low = plan_.decided_points[j] - plan_.decided_points[entry_], high = low;
      for (int g : open) {
        int32_t least, most;
        LeadRange(g, DensePick(g, entry_), DensePick(g, j), &least, &most);
        row[g] = least;
        low += least;
        high += most;
      }
      if (low > 0) return OutlookCanWin::kNo;
      if (high <= 0) continue;  // never ahead of the entry
      rivals_.push_back(j);
      lead_.push_back(low);
      open_part_.insert(open_part_.end(), row.begin(), row.end());
    }
    if (rivals_.empty()) return OutlookCanWin::kYes;
    bool out_of_budget = false;
    if (Dive(0, &out_of_budget)) return OutlookCanWin::kYes;
    return out_of_budget ? OutlookCanWin::kUnknown : OutlookCanWin::kNo;
  }

 private:
  int8_t DensePick(int g, int e) const {
    return plan_.dense_pick[static_cast<size_t>(g) * plan_.entries + e];
  }
  // Least and most of w * ([rival's pick wins] - [entry's pick wins]) over
  // the teams that can win game g.
  void LeadRange(int g, int8_t mine, int8_t theirs, int32_t* least, int32_t* most) const {
    const uint64_t reachable = plan_.reachable[g];
    const int32_t weight = plan_.game_weight[g];
    const bool mine_in = mine >= 0 && ((reachable >> mine) & 1);
    const bool theirs_in = theirs >= 0 && theirs != mine && ((reachable >> theirs) & 1);
    const bool other = std::popcount(reachable) > (mine_in ? 1 : 0) + (theirs_in ? 1 : 0);
    int32_t low = std::numeric_limits<int32_t>::max(), high = std::numeric_limits<int32_t>::min();
    auto take = [&](int32_t v) {
      low = std::min(low, v);
      high = std::max(high, v);
    };
    if (mine_in) take(theirs == mine ? 0 : -weight);
    if (theirs_in) take(weight);
    if (other) take(0);
    *least = low;
    *most = high;
  }
  // Rival e's lead over the entry in game g when alive team f wins it.
  int32_t LeadIn(int g, int e, int f) const {
    const int16_t id = plan_.alive_ids[f];
    const int16_t* picks = &plan_.picks[static_cast<size_t>(g) * plan_.padded_entries];
    return plan_.game_weight[g] * ((picks[e] == id ? 1 : 0) - (picks[entry_] == id ? 1 : 0));
  }

  // Fixes team f up to top_game: adds (sign +1) or takes back (-1) its
  // games; false when some rival is then surely ahead.
  bool Fix(int f, int top_game, int sign) {
    const int top_round = RoundOf(top_game);
    bool ok = true;
    for (size_t r = 0; r < rivals_.size(); ++r) {
      int32_t change = 0;
      for (int round = plan_.decided_rounds + 1; round <= top_round; ++round) {
        const int g = plan_.GameOf(f, round);
        change += LeadIn(g, rivals_[r], f) - open_part_[r * kGames + g];
      }
      lead_[r] += sign * change;
      if (lead_[r] > 0) ok = false;
    }
    if (sign > 0)
      for (int round = plan_.decided_rounds + 1; round <= top_round; ++round)
        winner_[plan_.GameOf(f, round)] = f;
    return ok;
  }

  bool Dive(int level, bool* out_of_budget) {
    if (level == levels_) return true;
    const LevelChoices choices = ChoicesAt(plan_, level, winner_.data());
    // The entry's own points along each choice's path, best first.
    std::array<std::pair<int32_t, int>, kFieldSize> order{};
    const int top_round = RoundOf(choices.top_game);
    int valid = 0;
    for (int c = 0; c < choices.count; ++c) {
      const int f = choices.first + c;
      if (!ChoiceValid(plan_, choices, f)) continue;
      int32_t gain = 0;
      for (int round = plan_.decided_rounds + 1; round <= top_round; ++round) {
        const int g = plan_.GameOf(f, round);
        if (plan_.picks[static_cast<size_t>(g) * plan_.padded_entries + entry_] ==
            plan_.alive_ids[f])
          gain += plan_.game_weight[g];
      }
      order[valid++] = {-gain, f};
    }
    std::stable_sort(order.begin(), order.begin() + valid,
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int c = 0; c < valid; ++c) {
      if (nodes_ >= budget_) {
        *out_of_budget = true;
        return false;
      }
      ++nodes_;
      const int f = order[c].second;
      const bool ok = Fix(f, choices.top_game, +1);
      if (ok && Dive(level + 1, out_of_budget)) return true;
      Fix(f, choices.top_game, -1);
      if (*out_of_budget) return false;
    }
    return false;
  }

  const OutlookPlan& plan_;
  const int levels_;
  int entry_ = 0;
  uint64_t budget_ = 0, nodes_ = 0;
  std::vector<int> rivals_;
  std::vector<int32_t> lead_;       // per rival: lower bound of its lead over the entry
  std::vector<int32_t> open_part_;  // rival x game: the open game's part of that bound
  std::array<int, kGames> winner_{};
};

}  // namespace

void SearchCanWin(const OutlookPlan& plan, const OutlookOptions& options, OutlookResult* result) {
  std::vector<int> todo;
  for (int i = 0; i < plan.entries; ++i)
    if (result->entries[i].first_alone + result->entries[i].first_shared == 0) todo.push_back(i);
  const unsigned threads = OutlookThreads(options, todo.size());
  std::vector<std::unique_ptr<CanWinSearch>> searches(threads);
  EachWork work;
  work.work = [&](size_t x, unsigned thread) {
    if (!searches[thread]) searches[thread] = std::make_unique<CanWinSearch>(plan);
    result->entries[todo[x]].search = searches[thread]->Run(todo[x], options.can_win_budget);
  };
  RunEach(todo.size(), threads, work);
}
