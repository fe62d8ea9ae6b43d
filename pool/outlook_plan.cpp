/*
 * Turns a bracket pool and its options into the fixed tables that the outlook walks read.
 * ValidateOutlook has to accept the input first, because PlanOutlook indexes by round, team id and
 * place without checking again. Both rely on OutlookGamesLeft, so the limits on a simulation are
 * checked against the same count of open games that the plan carries. PlanOutlook reduces the
 * field to the teams still alive, then expresses decided games, chances, levels and reachable
 * teams in those alive indices, with picks and prizes laid out beside them.
 */
#include "pool/outlook_plan.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Field slot of the winner of every decided game, bottom up: [r][j] for game
// j of round r, [0] the field.
std::array<std::array<int, kFieldSize>, kRounds + 1> WinnerSlots(const OutlookPool& pool) {
  std::array<std::array<int, kFieldSize>, kRounds + 1> slots{};
  for (int s = 0; s < kFieldSize; ++s) slots[0][s] = s;
  for (int r = 1; r <= pool.results_through_round; ++r)
    for (int j = 0; j < GamesInRound(r); ++j) {
      // Slots are carried up instead of ids because an id may occur twice in the field. If both
      // sides have the same id, slot a is taken; a winner matching neither side would end as b,
      // which ValidateOutlook rules out.
      const int a = slots[r - 1][2 * j];
      const int b = slots[r - 1][2 * j + 1];
      slots[r][j] = pool.winners[FirstGameOfRound(r) + j] == pool.field[a] ? a : b;
    }
  return slots;
}

}  // namespace

int OutlookGamesLeft(const OutlookPool& pool) {
  // The clamp keeps the round arithmetic in range for an unchecked pool too. Flags on games up to
  // round k are ignored, as those count as played: with k = 2, 15 games remain, and three later
  // ones marked decided leave 12.
  const int k = std::clamp(pool.results_through_round, 0, kRounds);
  int left = GamesLeftAfterRound(k);
  for (int g = FirstGameOfRound(k + 1); g < kGames; ++g) left -= pool.decided[g] ? 1 : 0;
  return left;
}

bool ValidateOutlook(const OutlookPool& pool, const OutlookOptions& options, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  const int k = pool.results_through_round;
  if (k < 0 || k > kRounds) return fail("results_through_round must be 0 to 6");
  for (int16_t id : pool.field)
    if (id < 0) return fail("field team ids must not be negative");
  // Holds the teams entering round r at its front and is overwritten in place. That works because
  // game j writes slot j only after reading 2j and 2j + 1, and later games read higher slots.
  std::array<int16_t, kFieldSize> previous = pool.field;
  for (int r = 1; r <= k; ++r)
    for (int j = 0; j < GamesInRound(r); ++j) {
      const int16_t winner = pool.winners[FirstGameOfRound(r) + j];
      if (winner != previous[2 * j] && winner != previous[2 * j + 1])
        return fail("winner of game " + std::to_string(FirstGameOfRound(r) + j + 1) +
                    " is not one of its two teams");
      previous[j] = winner;
    }
  for (int g = FirstGameOfRound(k + 1); g < kGames; ++g) {
    if (!pool.decided[g]) continue;
    const int r = RoundOf(g), j = g - FirstGameOfRound(r);
    // Only the winner's side need be known (a what-if fixes a team's way up
    // and leaves its opponents open); the walks keep every path consistent.
    bool known[2];
    int16_t teams[2];
    for (int side = 0; side < 2; ++side) {
      // The game of the round before that feeds this side; round 1 has none and takes its teams
      // from the field. Going through the games in ascending order means a decided feeder has been
      // checked already.
      const int before = r == 1 ? -1 : FirstGameOfRound(r - 1) + 2 * j + side;
      known[side] = r == 1 || RoundOf(before) <= k || pool.decided[before];
      teams[side] = r == 1 ? pool.field[2 * j + side] : pool.winners[before];
    }
    if (!known[0] && !known[1])
      return fail("game " + std::to_string(g + 1) + " is decided before its teams are known");
    // A winner coming from the side that is still open is refused: it must equal the team of a
    // side that is known.
    if (!(known[0] && pool.winners[g] == teams[0]) && !(known[1] && pool.winners[g] == teams[1]))
      return fail("winner of game " + std::to_string(g + 1) + " is not one of its two teams");
  }
  int64_t bound = 0;
  // The sum of all absolute weights bounds any score, partial ones included, whatever the signs.
  // Weights of 1, 2, 4, 8, 16, 32 give 32 per round, so 192. Widening comes before abs so that the
  // lowest value has an absolute value.
  for (int r = 1; r <= kRounds; ++r)
    bound += int64_t{GamesInRound(r)} * std::abs(int64_t{pool.weights[r]});
  if (bound > (int64_t{1} << 29)) return fail("round weights too large");
  if (pool.entries.empty()) return fail("no entries");
  if (pool.entries.size() > (size_t{1} << 24)) return fail("too many entries");
  if (options.shard_count < 1 || options.shard_index < 0 ||
      options.shard_index >= options.shard_count)
    return fail("shard index must be 0 to shard count - 1");
  if (options.threads < 0) return fail("threads must not be negative");
  if (options.model == OutlookModel::kRatings) {
    for (int16_t id : pool.field)
      if (static_cast<size_t>(id) >= options.ratings.size()) return fail("a team has no rating");
  }
  const bool simulate = !OutlookRunsExact(OutlookGamesLeft(pool), options.simulate);
  if (simulate && (options.tournaments < 1 || options.tournaments > kOutlookMaxTournaments))
    return fail("tournaments must be 1 to 2^31");
  // With at least one tournament per shard, the division in the simulation leaves no shard an
  // empty range.
  if (simulate && options.tournaments < static_cast<uint64_t>(options.shard_count))
    return fail("fewer tournaments than shards");
  int64_t cents = 0;
  // Comparing with the room left, not with the sum, keeps the addition from overflowing.
  for (int64_t amount : options.place_amounts)
    if (amount < 0 || amount > kOutlookMaxPrizeCents - cents)
      return fail("place amounts must not be negative nor add up to more than 2^62 cents");
    else
      cents += amount;
  return true;
}

OutlookPlan PlanOutlook(const OutlookPool& pool, const OutlookOptions& options) {
  OutlookPlan plan;
  const int k = pool.results_through_round;
  plan.decided_rounds = k;
  plan.alive = GamesInRound(k);
  plan.games_left = OutlookGamesLeft(pool);
  plan.entries = static_cast<int>(pool.entries.size());
  // Rounds up to whole blocks: 16 entries stay 16, 17 become 32.
  plan.padded_entries = (plan.entries + kEntryBlock - 1) / kEntryBlock * kEntryBlock;
  plan.coin = options.model == OutlookModel::kCoin;
  const auto winner_slots = WinnerSlots(pool);
  for (int f = 0; f < plan.alive; ++f) {
    plan.alive_slots.push_back(winner_slots[k][f]);
    plan.alive_ids.push_back(pool.field[winner_slots[k][f]]);
  }
  // The winners of the games decided after round k, as alive indices: of
  // round k+1 one of its two teams, later the winner of one game before it.
  plan.decided_winner.fill(-1);
  // Ascending order matters: a game after round k + 1 reads the decided_winner of its two feeders,
  // which must be filled in by then.
  for (int g = FirstGameOfRound(k + 1); g < kGames; ++g) {
    if (!pool.decided[g]) continue;
    const int r = RoundOf(g), j = g - FirstGameOfRound(r);
    const int a = r == k + 1 ? 2 * j : plan.decided_winner[FirstGameOfRound(r - 1) + 2 * j];
    const int b = r == k + 1 ? 2 * j + 1 : plan.decided_winner[FirstGameOfRound(r - 1) + 2 * j + 1];
    plan.decided[g] = true;
    plan.any_decided = true;
    // A side not decided yet is -1: the winner is then the other side's.
    plan.decided_winner[g] =
        static_cast<int8_t>(a >= 0 && plan.alive_ids[a] == pool.winners[g] ? a : b);
  }
  plan.win_chances.assign(static_cast<size_t>(plan.alive) * plan.alive, 0.5);
  for (int a = 0; a < plan.alive; ++a)
    for (int b = 0; b < plan.alive; ++b)
      plan.win_chances[static_cast<size_t>(a) * plan.alive + b] = OutlookWinChance(
          options.model, pool.field, options.ratings, plan.alive_slots[a], plan.alive_slots[b]);
  int64_t bound = 0;
  for (int g = 0; g < kGames; ++g) {
    plan.game_weight[g] = pool.weights[RoundOf(g)];
    bound += std::abs(int64_t{plan.game_weight[g]});
  }
  // Within the limit, scores fit int16 and stay above the type's lowest value, which the
  // simulation uses for padding.
  plan.wide = bound > kLaneLimit;
  // One row per game, so a game's picks lie side by side for vector loads. The padding of -1
  // matches no team, since ids are not negative.
  plan.picks.assign(static_cast<size_t>(kGames) * plan.padded_entries, -1);
  plan.decided_points.assign(plan.entries, 0);
  for (int i = 0; i < plan.entries; ++i) {
    const auto& entry = pool.entries[i];
    for (int g = 0; g < kGames; ++g) {
      plan.picks[static_cast<size_t>(g) * plan.padded_entries + i] = entry.picks[g];
      // Games decided after round k are left out here; the simulation adds their points along with
      // the drawn games, so counting them now would score them twice.
      if (RoundOf(g) <= k && entry.picks[g] == pool.winners[g])
        plan.decided_points[i] += plan.game_weight[g];
    }
  }
  // Levels, top down: the champion, then every game of rounds 6 .. k+2.
  if (k < kRounds) {
    plan.level_game.push_back(-1);
    plan.level_choices.push_back(plan.alive);
    for (int r = kRounds; r >= k + 2; --r)
      for (int j = 0; j < GamesInRound(r); ++j) {
        plan.level_game.push_back(FirstGameOfRound(r) + j);
        // Half of the teams that can reach a game of round r. For k = 4 the levels offer 4 and 2
        // choices, and 4 x 2 = 8 is every outcome of the three games left.
        plan.level_choices.push_back(1 << (r - 1 - k));
      }
  }
  const int levels = static_cast<int>(plan.level_game.size());
  // Counts the two-way levels at the end. For k = 0 these are the 16 games of round 2, leaving 16
  // of the 32 levels above the block.
  while (plan.block_levels < levels && plan.level_choices[levels - 1 - plan.block_levels] == 2)
    ++plan.block_levels;
  plan.upper_levels = levels - plan.block_levels;
  plan.next_games = k < kRounds ? GamesInRound(k + 1) : 0;
  // Three open games give 8 outcomes of 2^59 each, together 2^62. The min stops the shift from
  // going negative when 63 games are open.
  plan.coin_mass = uint64_t{1} << (kFixedShift - std::min(plan.games_left, kFixedShift));
  // Dense team ids for the can-win search.
  std::vector<int16_t> ids(pool.field.begin(), pool.field.end());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  // At most 64 distinct ids exist, so an index fits int8 and a bit of a 64-bit mask. A pick
  // outside the field gives -1, which must not be used as a shift; alive ids are always found.
  auto dense = [&](int16_t id) -> int8_t {
    auto it = std::lower_bound(ids.begin(), ids.end(), id);
    return it != ids.end() && *it == id ? static_cast<int8_t>(it - ids.begin()) : int8_t{-1};
  };
  plan.reachable.assign(kGames, 0);
  for (int g = 0; g < kGames; ++g) {
    const int r = RoundOf(g);
    if (r <= k) continue;
    const int span = 1 << (r - k);
    const int j = g - FirstGameOfRound(r);
    // Alive teams that meet in game g are consecutive: for k = 4 the final spans f = 0 to 3.
    for (int f = j * span; f < (j + 1) * span; ++f) {
      bool can = true;  // no decided game on its way up to g that it lost
      for (int before = k + 1; before <= r && can; ++before) {
        const int h = plan.GameOf(f, before);
        can = !plan.decided[h] || plan.decided_winner[h] == f;
      }
      if (can) plan.reachable[g] |= uint64_t{1} << dense(plan.alive_ids[f]);
    }
  }
  plan.money = !options.place_amounts.empty();
  plan.paid_places = OutlookPaidPlaces(options.place_amounts, pool.entries.size());
  plan.top_paid = plan.paid_places.empty() ? 0 : plan.paid_places.back();
  plan.place_prefix.assign(plan.top_paid + 1, 0);
  plan.paid_prefix.assign(plan.top_paid + 1, 0);
  plan.place_index.assign(plan.top_paid + 1, -1);
  // Index 0 stays zero so that a group starting at first place can subtract it. Amounts 50, 0, 20
  // give place_prefix 0, 50, 50, 70, paid_prefix 0, 1, 1, 2 and place_index -1, 0, -1, 1.
  for (int K = 1; K <= plan.top_paid; ++K) {
    const int64_t amount = options.place_amounts[K - 1];
    plan.place_prefix[K] = plan.place_prefix[K - 1] + amount;
    plan.paid_prefix[K] = plan.paid_prefix[K - 1] + (amount > 0 ? 1 : 0);
    if (amount > 0) plan.place_index[K] = static_cast<int16_t>(plan.paid_prefix[K] - 1);
  }
  plan.walked_places = std::max(1, plan.top_paid);
  plan.prize_table.resize(static_cast<size_t>(plan.top_paid) * OutlookPlan::kPrizeTableTies);
  for (int r = 1; r <= plan.top_paid; ++r)
    for (int c = 1; c <= OutlookPlan::kPrizeTableTies; ++c) {
      // A tie running past the last paid place is cut there, as the rest adds nothing. With
      // amounts 50, 0, 20, three tied at rank 2 share 70 - 50 = 20: paid, though place_index is
      // -1.
      const int last = std::min(r + c - 1, plan.top_paid);
      plan.prize_table[static_cast<size_t>(r - 1) * OutlookPlan::kPrizeTableTies + c - 1] = {
          plan.place_index[r], plan.paid_prefix[last] > plan.paid_prefix[r - 1],
          plan.place_prefix[last] - plan.place_prefix[r - 1]};
    }
  // Rows here are plan.entries wide, not padded_entries as in picks, so the two need different
  // strides.
  plan.dense_pick.assign(static_cast<size_t>(kGames) * plan.entries, -1);
  for (int i = 0; i < plan.entries; ++i)
    for (int g = 0; g < kGames; ++g)
      plan.dense_pick[static_cast<size_t>(g) * plan.entries + i] = dense(pool.entries[i].picks[g]);
  return plan;
}
