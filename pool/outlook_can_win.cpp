// outlook_can_win.cpp: the can-win search. A depth-first search over the
// exact walk's choices (outlook_plan.h) for an outcome in which one entry
// has at least as many points as every other. For each rival it keeps a
// lower bound of the rival's lead over the entry: the fixed games exactly,
// each open game at its most favourable winner for the entry. Its nodes are
// counted, so that the answer never depends on the machine. The same search
// answers whether an entry can still win a prize: at most so many rivals
// ahead of it (and behind it, for a paid place further down).
#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>
#include <vector>

#include "pool/outlook_engine.h"
#include "pool/outlook_runner.h"

namespace {

// What the search looks for: an outcome in which at most `ahead` rivals
// have more points than the entry and at most `behind` fewer (a bound of
// entries - 1 or more asks nothing of that side).
struct SearchGoal {
  int32_t ahead = 0;
  int32_t behind = std::numeric_limits<int32_t>::max();
};

class CanWinSearch {
 public:
  explicit CanWinSearch(const OutlookPlan& plan)
      : plan_(plan), levels_(plan.upper_levels + plan.block_levels) {}

  OutlookCanWin Run(int entry, uint64_t budget, SearchGoal goal = {}) {
    entry_ = entry;
    budget_ = budget;
    nodes_ = 0;
    goal_ = goal;
    ahead_side_ = goal.ahead < plan_.entries - 1;
    behind_side_ = goal.behind < plan_.entries - 1;
    rivals_.clear();
    lead_.clear();
    lead_high_.clear();
    sure_ahead_ = sure_behind_ = 0;
    std::vector<int> open;
    for (int g = 0; g < kGames; ++g)
      if (RoundOf(g) > plan_.decided_rounds) open.push_back(g);
    std::vector<int32_t> row(kGames), row_high(kGames);
    open_part_.clear();
    open_high_.clear();
    for (int j = 0; j < plan_.entries; ++j) {
      if (j == entry_) continue;
      int32_t low = plan_.decided_points[j] - plan_.decided_points[entry_], high = low;
      for (int g : open) {
        int32_t least, most;
        LeadRange(g, DensePick(g, entry_), DensePick(g, j), &least, &most);
        row[g] = least;
        row_high[g] = most;
        low += least;
        high += most;
      }
      if (low > 0) {
        ++sure_ahead_;
        continue;
      }
      if (high < 0) {
        ++sure_behind_;
        continue;
      }
      // Only a rival that may or may not be on a side the goal bounds is
      // followed.
      if (!(ahead_side_ && high > 0) && !(behind_side_ && low < 0)) continue;
      rivals_.push_back(j);
      lead_.push_back(low);
      lead_high_.push_back(high);
      open_part_.insert(open_part_.end(), row.begin(), row.end());
      if (behind_side_) open_high_.insert(open_high_.end(), row_high.begin(), row_high.end());
    }
    if (!Within(sure_ahead_, sure_behind_)) return OutlookCanWin::kNo;
    if (rivals_.empty()) return OutlookCanWin::kYes;
    bool out_of_budget = false;
    if (Dive(0, &out_of_budget)) return OutlookCanWin::kYes;
    return out_of_budget ? OutlookCanWin::kUnknown : OutlookCanWin::kNo;
  }

 private:
  bool Within(int32_t ahead, int32_t behind) const {
    return (!ahead_side_ || ahead <= goal_.ahead) && (!behind_side_ || behind <= goal_.behind);
  }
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
  // games; false when more rivals than the goal allows are then surely
  // ahead (or behind).
  bool Fix(int f, int top_game, int sign) {
    const int top_round = RoundOf(top_game);
    int32_t ahead = sure_ahead_, behind = sure_behind_;
    for (size_t r = 0; r < rivals_.size(); ++r) {
      int32_t change = 0, change_high = 0;
      for (int round = plan_.decided_rounds + 1; round <= top_round; ++round) {
        const int g = plan_.GameOf(f, round);
        const int32_t lead = LeadIn(g, rivals_[r], f);
        change += lead - open_part_[r * kGames + g];
        if (behind_side_) change_high += lead - open_high_[r * kGames + g];
      }
      lead_[r] += sign * change;
      if (lead_[r] > 0) ++ahead;
      if (behind_side_) {
        lead_high_[r] += sign * change_high;
        if (lead_high_[r] < 0) ++behind;
      }
    }
    if (sign > 0)
      for (int round = plan_.decided_rounds + 1; round <= top_round; ++round)
        winner_[plan_.GameOf(f, round)] = f;
    return Within(ahead, behind);
  }

  bool Dive(int level, bool* out_of_budget) {
    if (level == levels_) return true;
    const LevelChoices choices = ChoicesAt(plan_, level, winner_.data());
    // The entry's own points along each choice's path, best first (worst
    // first when only the rivals behind it are bounded).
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
      order[valid++] = {ahead_side_ ? -gain : gain, f};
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
  SearchGoal goal_;
  bool ahead_side_ = true, behind_side_ = false;  // which bounds of the goal ask something
  int32_t sure_ahead_ = 0, sure_behind_ = 0;      // rivals not followed, ahead or behind always
  std::vector<int> rivals_;
  std::vector<int32_t> lead_;       // per rival: lower bound of its lead over the entry
  std::vector<int32_t> lead_high_;  // per rival: upper bound (when rivals behind are bounded)
  std::vector<int32_t> open_part_;  // rival x game: the open game's part of the lower bound
  std::vector<int32_t> open_high_;  // rival x game: its part of the upper bound
  std::array<int, kGames> winner_{};
};

// The goals of the can-cash search, one per run of consecutive paid places
// a..b: c entries tied at rank r take the places r .. r+c-1, so an entry is
// paid from the run when at most b - 1 rivals are ahead of it and at most
// entries - a behind.
std::vector<SearchGoal> CashGoals(const OutlookPlan& plan) {
  std::vector<SearchGoal> goals;
  const std::vector<int>& paid = plan.paid_places;
  for (size_t i = 0; i < paid.size();) {
    size_t j = i;
    while (j + 1 < paid.size() && paid[j + 1] == paid[j] + 1) ++j;
    goals.push_back({paid[j] - 1, plan.entries - paid[i]});
    i = j + 1;
  }
  return goals;
}

// Runs the searches of `goals` for one entry: yes when one finds an
// outcome, no when every one rules it out, else unknown.
OutlookCanWin SearchAny(CanWinSearch& search, int entry, uint64_t budget,
                        const std::vector<SearchGoal>& goals) {
  OutlookCanWin answer = OutlookCanWin::kNo;
  for (const SearchGoal& goal : goals) {
    const OutlookCanWin found = search.Run(entry, budget, goal);
    if (found == OutlookCanWin::kYes) return found;
    if (found == OutlookCanWin::kUnknown) answer = found;
  }
  return answer;
}

}  // namespace

void SearchCanWin(const OutlookPlan& plan, const OutlookOptions& options, OutlookResult* result) {
  // Searches by entry and kind: first place for those no sample put first,
  // a prize for those no sample paid.
  std::vector<std::pair<int, bool>> todo;
  for (int i = 0; i < plan.entries; ++i) {
    const OutlookEntryResult& e = result->entries[i];
    if (e.first_alone + e.first_shared == 0) todo.push_back({i, false});
    if (plan.money && e.in_money == 0) todo.push_back({i, true});
  }
  const std::vector<SearchGoal> cash_goals = CashGoals(plan);
  const unsigned threads = OutlookThreads(options, todo.size());
  std::vector<std::unique_ptr<CanWinSearch>> searches(threads);
  EachWork work;
  work.work = [&](size_t x, unsigned thread) {
    if (!searches[thread]) searches[thread] = std::make_unique<CanWinSearch>(plan);
    const auto [i, cash] = todo[x];
    OutlookEntryResult& e = result->entries[i];
    if (cash)
      e.cash_search = SearchAny(*searches[thread], i, options.can_win_budget, cash_goals);
    else
      e.search = searches[thread]->Run(i, options.can_win_budget);
  };
  RunEach(todo.size(), threads, work);
}
