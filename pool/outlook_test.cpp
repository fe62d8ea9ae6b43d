/*
 * Checks ComputeOutlook and MergeOutlook against an independent count of the same pools. MakePool
 * builds a seeded random pool and DecideGames settles further single games in it; BruteForce then
 * walks the outcomes of what is left by plain recursion, and the tests compare its counts, chances
 * and cents with the engine's answer. Where recursion would be too slow or beside the point, one
 * engine run is the yardstick for another: exact against simulated, one thread against many, a
 * whole run against merged shards. All randomness comes from fixed seeds, so a failure repeats;
 * changing a seed or the order of draws changes the pools under test.
 */
#include "pool/outlook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>

#include "pool/outlook_tally.h"

namespace {

int Round(int g) { return RoundOfGame(g); }

// A pool with a random consistent bracket decided through round k. With
// `dups`, some field slots share ids (also within one game); picks are a
// random consistent bracket per entry, with some picks replaced by -1 or by
// any field id.
OutlookPool MakePool(uint32_t seed, int k, int entries, std::array<int32_t, 7> weights, bool dups) {
  // One generator feeds the real bracket, the entries' brackets and the replaced picks in turn, so
  // an added or removed draw shifts everything drawn after it.
  std::mt19937 rng(seed);
  OutlookPool pool;
  // A slot's id equals its number here, so without dups an id names exactly one slot.
  for (int s = 0; s < 64; ++s) pool.field[s] = static_cast<int16_t>(s);
  if (dups) {
    pool.field[1] = pool.field[0];   // one game between equal ids
    pool.field[40] = pool.field[9];  // equal ids in different regions
    pool.field[63] = pool.field[9];
  }
  for (int s = 0; s < 64; ++s) pool.team_names.push_back("Team " + std::to_string(s));
  pool.results_through_round = k;
  pool.weights = weights;
  // Fills a bracket round by round: prev holds the teams still in, and game j of a round takes one
  // of prev[2j] and prev[2j+1]. Writing the winner back to prev[j] in place is sound because later
  // games read only higher positions: game 1 reads 2 and 3 and writes 1.
  auto random_bracket = [&](std::array<int16_t, 63>* picks, int decided) {
    std::array<int16_t, 64> prev = pool.field;
    for (int r = 1; r <= 6; ++r)
      for (int j = 0; j < (64 >> r); ++j) {
        int g = FirstGameOfRound(r) + j;
        int16_t w = r <= decided ? pool.winners[g] : prev[2 * j + (rng() & 1)];
        (*picks)[g] = w;
        prev[j] = w;
      }
  };
  // Games not yet played keep -1. The real bracket is drawn to the end so that it is consistent,
  // but only its games up to round k are copied into the pool; for k = 2 those are games 0 to 47.
  pool.winners.fill(-1);
  std::array<int16_t, 63> real{};
  random_bracket(&real, 0);
  for (int g = 0; g < FirstGameOfRound(k + 1); ++g) pool.winners[g] = real[g];
  for (int e = 0; e < entries; ++e) {
    OutlookEntry entry;
    entry.name = "Entry " + std::to_string(e);
    random_bracket(&entry.picks, 0);
    // About one pick in twenty becomes -1, one becomes any number below 64, and one in a played
    // game becomes the real winner. With dups the numbers 1, 40 and 63 belong to no slot any more,
    // so a pick of one of them can't score.
    for (int g = 0; g < 63; ++g) {
      uint32_t x = rng() % 20;
      if (x == 0) entry.picks[g] = -1;
      if (x == 1) entry.picks[g] = static_cast<int16_t>(rng() % 64);
      if (x == 2 && g < FirstGameOfRound(k + 1))
        entry.picks[g] = pool.winners[g];  // more points so far
    }
    pool.entries.push_back(entry);
  }
  // An entry equal to another: ties in every outcome.
  if (entries >= 3) pool.entries[entries - 1].picks = pool.entries[0].picks;
  return pool;
}

// Decides `games` (indices after round k, in game order) too, each won by
// one of its two teams at random; by the known one when the game before it
// on the other side is still open.
void DecideGames(OutlookPool* pool, const std::vector<int>& games, uint32_t seed) {
  // The order of the games matters: a game may rest on one decided earlier in the same call, as 56
  // rests on 48 in {48, 56, 60}.
  std::mt19937 rng(seed);
  for (int g : games) {
    const int r = Round(g), j = g - FirstGameOfRound(r);
    // Tells whether the team on one side of game g is settled. Round 1 teams come straight from
    // the field; later ones need the game that feeds this side, which for game 60 is 56 on side 0
    // and 57 on side 1.
    auto known = [&](int side) {
      if (r == 1) return true;
      const int before = FirstGameOfRound(r - 1) + 2 * j + side;
      return Round(before) <= pool->results_through_round || pool->decided[before];
    };
    // The side is drawn even when just one is known, then swapped if its team is still open. At
    // least one side must be known, or the -1 of an open game would be stored as the winner.
    int side = static_cast<int>(rng() & 1);
    if (!known(side)) side = 1 - side;
    pool->winners[g] =
        r == 1 ? pool->field[2 * j + side] : pool->winners[FirstGameOfRound(r - 1) + 2 * j + side];
    pool->decided[g] = true;
  }
}

// What the engine must find, by plain recursion over every outcome.
struct Brute {
  // The counts are integers and must match the engine exactly; the chances are doubles summed over
  // outcomes, so they are compared within a tolerance.
  uint64_t outcomes = 0;
  std::vector<uint64_t> alone, shared;
  std::vector<int> best, worst;
  std::vector<std::set<int16_t>> champions;
  std::vector<double> win, share;
  std::vector<std::vector<double>> first_and_side;  // entry x next game
  std::vector<double> side;                         // next game: chance its first team wins
  // Prizes, by entry: outcomes at each paid place, outcomes and chance of a
  // prize, expected cents, and (coin only: every outcome of mass
  // 2^(62 - games left)) the exact winnings by tie.
  std::vector<int> paid_places;
  // Entry x index into paid_places, not x place number: with prizes {900, 0, 100} index 1 stands
  // for place 3.
  std::vector<std::vector<uint64_t>> places;
  std::vector<uint64_t> in_money;
  std::vector<double> money_chance, expected_cents;
  std::vector<std::map<int, unsigned __int128>> winnings;
};

// Walks the undecided games in index order, scores all entries at the end of each path and adds
// the path's chance to the sums. The work doubles with each open game, so it suits pools with
// about 15 games left, and it needs at least one entry because the top score is taken from the
// list.
Brute BruteForce(const OutlookPool& pool, const OutlookOptions& o) {
  int k = pool.results_through_round;
  int E = static_cast<int>(pool.entries.size());
  std::vector<int> guide;  // the undecided games of round k+1
  // The bound stops at 7 so that k = 6 gives an empty range instead of asking for a round 8.
  for (int g = FirstGameOfRound(k + 1); g < FirstGameOfRound(std::min(k + 2, 7)); ++g)
    if (!pool.decided[g]) guide.push_back(g);
  int nn = static_cast<int>(guide.size());
  Brute b;
  b.alone.assign(E, 0);
  b.shared.assign(E, 0);
  b.best.assign(E, 1 << 30);
  b.worst.assign(E, 0);
  b.champions.resize(E);
  b.win.assign(E, 0);
  b.share.assign(E, 0);
  b.first_and_side.assign(E, std::vector<double>(nn, 0));
  b.side.assign(nn, 0);
  const auto& amounts = o.place_amounts;
  // Cents for a place, zero beyond the listed amounts and beyond the number of entries: with three
  // entries and {400, 300, 200, 100, 50}, places 4 and 5 pay nothing.
  auto amount = [&](int place) {
    return place <= E && place <= static_cast<int>(amounts.size()) ? amounts[place - 1] : 0;
  };
  for (int place = 1; place <= E; ++place)
    if (amount(place) > 0) b.paid_places.push_back(place);
  b.places.assign(E, std::vector<uint64_t>(b.paid_places.size(), 0));
  b.in_money.assign(E, 0);
  b.money_chance.assign(E, 0);
  b.expected_cents.assign(E, 0);
  b.winnings.resize(E);
  int left = 0;
  for (int g = FirstGameOfRound(k + 1); g < 63; ++g) left += pool.decided[g] ? 0 : 1;
  // Under the coin all 2^left outcomes weigh the same, and together they make 2^62. With 7 games
  // left each weighs 2^55, with none left the single outcome weighs 2^62.
  const unsigned __int128 coin_mass = uint64_t{1} << (62 - left);
  // Winners are followed as slots, not ids, because with dups two slots can share an id and the id
  // alone would not say which of them plays on.
  std::array<int, 63> slot{};  // field slot of each game's winner
  auto teams = [&](int g, int* a, int* c) {
    int r = Round(g), j = g - FirstGameOfRound(r);
    *a = r == 1 ? 2 * j : slot[FirstGameOfRound(r - 1) + 2 * j];
    *c = r == 1 ? 2 * j + 1 : slot[FirstGameOfRound(r - 1) + 2 * j + 1];
  };
  // Replays the decided rounds so that slot is filled before the recursion asks who meets whom.
  // When both teams of a game share an id, the first slot is taken.
  for (int g = 0; g < FirstGameOfRound(k + 1); ++g) {
    int a, c;
    teams(g, &a, &c);
    slot[g] = pool.winners[g] == pool.field[a] ? a : c;
  }
  // Game g is handled after the games that feed it, since those have lower indices, so teams can
  // read their slots. p is the chance of the path so far.
  std::function<void(int, double)> rec = [&](int g, double p) {
    if (g < 63) {
      int a, c;
      teams(g, &a, &c);
      // A decided game does not branch and leaves p alone, which is a chance of 1. Its opponent
      // may still vary from path to path, so the winner's slot is looked up anew on each visit.
      if (pool.decided[g]) {
        slot[g] = pool.winners[g] == pool.field[a] ? a : c;
        rec(g + 1, p);
        return;
      }
      // The slot must be set before each descent, as the deeper games read it; the second branch
      // simply overwrites the first. The two chances are asked with the teams swapped, the winner
      // of the branch first.
      slot[g] = a;
      rec(g + 1, p * OutlookWinChance(o.model, pool.field, o.ratings, a, c));
      slot[g] = c;
      rec(g + 1, p * OutlookWinChance(o.model, pool.field, o.ratings, c, a));
      return;
    }
    ++b.outcomes;
    std::vector<int64_t> score(E, 0);
    // Picks are compared by id, so a pick scores whichever of two slots with that id won. A pick
    // of -1 matches no team.
    for (int e = 0; e < E; ++e)
      for (int x = 0; x < 63; ++x)
        if (pool.entries[e].picks[x] == pool.field[slot[x]]) score[e] += pool.weights[Round(x)];
    int64_t top = *std::max_element(score.begin(), score.end());
    int c = static_cast<int>(std::count(score.begin(), score.end(), top));
    for (int gi = 0; gi < nn; ++gi) {
      int a, d;
      teams(guide[gi], &a, &d);
      if (slot[guide[gi]] == a) b.side[gi] += p;
    }
    for (int e = 0; e < E; ++e) {
      // Rank is one more than the number of strictly better scores, so equal scores share the
      // better rank: 9, 7, 7, 4 gives 1, 2, 2, 4.
      int rank = 1 + static_cast<int>(std::count_if(score.begin(), score.end(),
                                                    [&](int64_t s) { return s > score[e]; }));
      b.best[e] = std::min(b.best[e], rank);
      b.worst[e] = std::max(b.worst[e], rank);
      if (!amounts.empty()) {
        const int tie = static_cast<int>(std::count(score.begin(), score.end(), score[e]));
        int64_t cents = 0;
        bool paid = false;
        // A tie takes up as many places as it has members and pools their prizes. Two entries at
        // rank 2 under {5000, 3000, 2000} take places 2 and 3, together 5000 cents, 2500 each.
        for (int place = rank; place < rank + tie; ++place) {
          cents += amount(place);
          paid = paid || amount(place) > 0;
        }
        // A tie counts at its rank only, not at the other places it covers. Under {900, 0, 100}
        // two entries at rank 2 are in the money through place 3, yet no paid place is counted for
        // them.
        for (size_t x = 0; x < b.paid_places.size(); ++x)
          b.places[e][x] += b.paid_places[x] == rank;
        if (paid) {
          ++b.in_money[e];
          b.money_chance[e] += p;
          b.expected_cents[e] += p * static_cast<double>(cents) / tie;
          // The cents of the whole tie are kept undivided and filed under its size, so the sum
          // stays an exact integer; the double above is divided at once.
          b.winnings[e][tie] += coin_mass * static_cast<uint64_t>(cents);
        }
      }
      // What follows concerns first place alone, so entries below the top score leave here.
      if (score[e] != top) continue;
      ++(c == 1 ? b.alone : b.shared)[e];
      // Champions are collected by id, so two slots with the same id count as one champion.
      b.champions[e].insert(pool.field[slot[62]]);
      b.win[e] += p;
      b.share[e] += p / c;
      // Adds this outcome to each guide game that its first team won, giving the joint chance of
      // that win and of this entry being first. Dividing by the game's own chance later turns it
      // into a conditional one.
      for (int gi = 0; gi < nn; ++gi) {
        int a, d;
        teams(guide[gi], &a, &d);
        if (slot[guide[gi]] == a) b.first_and_side[e][gi] += p;
      }
    }
  };
  // After round 6 this starts at game 63 and goes straight to the scoring: one outcome of chance
  // 1.
  rec(FirstGameOfRound(k + 1), 1.0);
  return b;
}

OutlookResult Outlook(const OutlookPool& pool, const OutlookOptions& o) {
  OutlookResult r;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value. After a failure the caller gets r as the call left it.
  EXPECT_TRUE(ComputeOutlook(pool, o, &r, &error)) << error;
  return r;
}

// Every field, doubles included, bit for bit.
void ExpectIdentical(const OutlookResult& a, const OutlookResult& b) {
  EXPECT_EQ(a.exact, b.exact);
  EXPECT_EQ(a.outcomes, b.outcomes);
  EXPECT_EQ(a.outcomes_total, b.outcomes_total);
  EXPECT_EQ(a.mass_total, b.mass_total);
  EXPECT_EQ(a.shard_index, b.shard_index);
  EXPECT_EQ(a.shard_count, b.shard_count);
  EXPECT_EQ(a.next_games, b.next_games);
  EXPECT_EQ(a.next_first_mass, b.next_first_mass);
  // The loop below indexes both lists by the same number, so unequal sizes must end the comparison
  // here. This leaves only the helper; the calling test goes on.
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const auto &x = a.entries[i], &y = b.entries[i];
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(x.outcomes, y.outcomes);
    EXPECT_EQ(x.first_alone, y.first_alone);
    EXPECT_EQ(x.first_shared, y.first_shared);
    EXPECT_EQ(x.best_finish, y.best_finish);
    EXPECT_EQ(x.worst_finish, y.worst_finish);
    EXPECT_EQ(x.can_win, y.can_win);
    EXPECT_EQ(x.search, y.search);
    EXPECT_EQ(x.champion_slots, y.champion_slots);
    EXPECT_EQ(x.champions, y.champions);
    EXPECT_EQ(x.win_mass, y.win_mass);
    EXPECT_EQ(x.share_mass, y.share_mass);
    EXPECT_EQ(x.win_chance, y.win_chance);
    EXPECT_EQ(x.share, y.share);
    EXPECT_EQ(x.first_alone_margin, y.first_alone_margin);
    EXPECT_EQ(x.first_shared_margin, y.first_shared_margin);
    EXPECT_EQ(x.next_first_mass, y.next_first_mass);
    EXPECT_EQ(x.chance_if_first, y.chance_if_first);
    EXPECT_EQ(x.chance_if_second, y.chance_if_second);
    EXPECT_EQ(x.can_cash, y.can_cash);
    EXPECT_EQ(x.cash_search, y.cash_search);
    EXPECT_EQ(x.in_money, y.in_money);
    EXPECT_EQ(x.in_money_mass, y.in_money_mass);
    EXPECT_EQ(x.in_money_chance, y.in_money_chance);
    EXPECT_EQ(x.in_money_margin, y.in_money_margin);
    EXPECT_EQ(x.place_counts, y.place_counts);
    EXPECT_EQ(x.winnings, y.winnings);
    EXPECT_EQ(x.expected_winnings, y.expected_winnings);
  }
  EXPECT_EQ(a.place_amounts, b.place_amounts);
  EXPECT_EQ(a.paid_places, b.paid_places);
}

// A fixed, uneven spread between 1464 and 2092 that does not follow the slot order: slot 0 gets
// 1500 and slot 1 gets 1500 + 37 * 12 - 9 = 1935. Swapped teams or slots therefore show up in the
// chances.
std::vector<double> Ratings() {
  std::vector<double> r;
  for (int i = 0; i < 64; ++i) r.push_back(1500 + 37 * ((i * 29) % 17) - 9 * (i % 5));
  return r;
}

// One pool to check: k whole rounds are played, then the games in decided, which must be listed so
// that each has a known team by its turn.
struct ExactCase {
  const char* name;
  int k;
  int entries;
  std::array<int32_t, 7> weights;
  bool dups;
  OutlookModel model;
  std::vector<int> decided = {};  // games after round k decided too
};

TEST(OutlookTest, ExactRunsMatchEveryOutcomeCountedByHand) {
  const ExactCase cases[] = {
      {"final only", 5, 4, {0, 1, 2, 4, 8, 16, 32}, false, OutlookModel::kCoin},
      {"nothing left", 6, 3, {0, 1, 2, 3, 4, 5, 6}, true, OutlookModel::kCoin},
      {"semis", 4, 5, {0, 1, 1, 1, 1, 1, 1}, true, OutlookModel::kSeed},
      {"elite eight", 3, 6, {0, 1, 2, 4, 8, 16, 32}, false, OutlookModel::kRatings},
      {"zero and negative weights", 3, 7, {0, 3, -1, 0, 2, -4, 5}, true, OutlookModel::kSeed},
      {"equal weights, many ties", 3, 9, {0, 1, 1, 1, 1, 1, 1}, true, OutlookModel::kCoin},
      {"sweet sixteen", 2, 6, {0, 1, 2, 3, 4, 5, 6}, true, OutlookModel::kRatings},
      {"sweet sixteen by coin, ties", 2, 10, {0, 1, 1, 1, 1, 1, 1}, true, OutlookModel::kCoin},
      {"all zero", 4, 3, {0, 0, 0, 0, 0, 0, 0}, false, OutlookModel::kCoin},
      {"wide lanes", 4, 4, {0, 1000, 2000, 3000, 4000, 5000, 6000}, true, OutlookModel::kSeed},
      // Games decided one by one after the last whole round: those of the
      // round under way, one of the round after it (its teams known), and
      // in the last levels the engine walks.
      {"three games of round 3",
       2,
       6,
       {0, 1, 2, 4, 8, 16, 32},
       true,
       OutlookModel::kRatings,
       {48, 49, 53}},
      {"round 3 all but one, then round 4",
       2,
       5,
       {0, 1, 2, 3, 4, 5, 6},
       false,
       OutlookModel::kSeed,
       {48, 49, 50, 51, 52, 53, 54, 56}},
      {"one semi-final", 4, 5, {0, 1, 1, 1, 1, 1, 1}, true, OutlookModel::kCoin, {60}},
      {"both semi-finals", 4, 4, {0, 1, 2, 4, 8, 16, 32}, false, OutlookModel::kSeed, {60, 61}},
      {"two quarter-finals, ties",
       3,
       9,
       {0, 1, 1, 1, 1, 1, 1},
       true,
       OutlookModel::kCoin,
       {56, 59}},
      {"every game decided", 5, 3, {0, 1, 2, 4, 8, 16, 32}, false, OutlookModel::kCoin, {62}},
      // One team's way to the title decided, its opponents still open.
      {"a champion's way decided, its opponents open",
       2,
       6,
       {0, 1, 2, 4, 8, 16, 32},
       true,
       OutlookModel::kRatings,
       {48, 56, 60, 62}},
      {"one way to a semi-final, one to a quarter-final",
       2,
       7,
       {0, 3, -1, 0, 2, -4, 5},
       false,
       OutlookModel::kSeed,
       {50, 54, 57, 60}},
  };
  // Each case gets its own pool, and its extra games are decided with the next seed. Inserting a
  // case in the middle changes the pools of the cases after it.
  uint32_t seed = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutlookPool pool = MakePool(seed++, c.k, c.entries, c.weights, c.dups);
    DecideGames(&pool, c.decided, seed);
    OutlookOptions o;
    o.model = c.model;
    o.ratings = Ratings();
    // The guide is needed for chance_if_first and chance_if_second below.
    o.rooting = true;
    o.threads = 3;
    OutlookResult r = Outlook(pool, o);
    Brute b = BruteForce(pool, o);
    ASSERT_TRUE(r.exact);
    EXPECT_EQ(r.outcomes, b.outcomes);
    // Games decided singly come off the count too: after round 2 there are 15 left, and three more
    // decided leave 12, so 4096 outcomes.
    EXPECT_EQ(r.games_left, GamesLeftAfterRound(c.k) - static_cast<int>(c.decided.size()));
    EXPECT_EQ(r.outcomes_total, uint64_t{1} << r.games_left);
    EXPECT_EQ(r.next_games.size(), b.side.size());
    // The masses are probabilities: a decided game adds a chance of 1.
    EXPECT_NEAR(std::ldexp(static_cast<double>(r.mass_total), -62), 1.0, 1e-9);
    ASSERT_EQ(r.entries.size(), pool.entries.size());
    for (size_t e = 0; e < r.entries.size(); ++e) {
      SCOPED_TRACE("entry " + std::to_string(e));
      const auto& x = r.entries[e];
      EXPECT_EQ(x.outcomes, b.outcomes);
      EXPECT_EQ(x.first_alone, b.alone[e]);
      EXPECT_EQ(x.first_shared, b.shared[e]);
      EXPECT_EQ(x.best_finish, b.best[e]);
      EXPECT_EQ(x.worst_finish, b.worst[e]);
      // An exact run has seen every outcome, so it must answer yes or no; kUnknown would fail
      // here.
      EXPECT_EQ(x.can_win, b.alone[e] + b.shared[e] ? OutlookCanWin::kYes : OutlookCanWin::kNo);
      EXPECT_EQ(std::set<int16_t>(x.champions.begin(), x.champions.end()), b.champions[e]);
      EXPECT_NEAR(x.win_chance, b.win[e], 1e-12);
      EXPECT_NEAR(x.share, b.share[e], 1e-12);
      ASSERT_EQ(x.chance_if_first.size(), b.side.size());
      for (size_t g = 0; g < b.side.size(); ++g) {
        // Chance of being first given the game's result. With a win chance of 0.5, a first team
        // that wins at 0.75 and a joint chance of 0.45, it is 0.45 / 0.75 = 0.6 if the first team
        // wins and 0.05 / 0.25 = 0.2 if not. Decided games must stay out of the guide, as their
        // chance of 0 or 1 would make a divisor zero.
        EXPECT_NEAR(x.chance_if_first[g], b.first_and_side[e][g] / b.side[g], 1e-9);
        EXPECT_NEAR(x.chance_if_second[g], (b.win[e] - b.first_and_side[e][g]) / (1 - b.side[g]),
                    1e-9);
      }
    }
  }
}

// The sum over the entries of their exact winnings, times lcm(ties), is the
// cents paid times the whole mass times lcm(ties): every place goes to
// someone in every outcome.
void ExpectWinningsAddUpToThePrizes(const OutlookResult& r, int64_t paid_cents) {
  // A tie's cents are stored undivided, so each must be divided by its size; scaling by the common
  // multiple instead keeps everything in integers. Two entries sharing 5000 cents both hold mass *
  // 5000 at tie 2, and with lcm 2 the sum is mass * 10000, the same as mass * 5000 * 2.
  unsigned __int128 lcm = 1;
  for (const auto& e : r.entries)
    for (const auto& w : e.winnings) lcm = std::lcm<uint64_t, uint64_t>(lcm, w.tie);
  unsigned __int128 sum = 0;
  double expected = 0;
  for (const auto& e : r.entries) {
    for (const auto& w : e.winnings) sum += w.mass_cents * (lcm / w.tie);
    expected += e.expected_winnings;
  }
  // The product is widened first, because a mass near 2^62 times a few cents no longer fits 64
  // bits.
  EXPECT_TRUE(sum == static_cast<unsigned __int128>(r.mass_total) *
                         static_cast<uint64_t>(paid_cents) * lcm);
  // Expected winnings are in units of 100 cents. The tolerance shrinks with the prizes, so when
  // nothing is paid the sum must be exactly zero.
  EXPECT_NEAR(expected, paid_cents / 100.0, 1e-9 * paid_cents);
}

// Places beyond the number of entries have nobody to take them: {400, 300, 200, 100, 50} among
// three entries pays 900.
int64_t PaidCents(const std::vector<int64_t>& amounts, int entries) {
  int64_t sum = 0;
  for (int place = 1; place <= entries && place <= static_cast<int>(amounts.size()); ++place)
    sum += amounts[place - 1];
  return sum;
}

struct MoneyCase {
  const char* name;
  int k;
  int entries;
  std::array<int32_t, 7> weights;
  bool dups;
  OutlookModel model;
  std::vector<int64_t> amounts;
  std::vector<int> decided = {};
  bool identical = false;  // every entry with the same picks: one tie of all
};

TEST(OutlookMoneyTest, EveryPaidPlaceAndPrizeMatchesEveryOutcomeCountedByHand) {
  const MoneyCase cases[] = {
      {"three places, many ties",
       3,
       9,
       {0, 1, 1, 1, 1, 1, 1},
       true,
       OutlookModel::kCoin,
       {5000, 3000, 2000}},
      {"three places, weights doubling",
       3,
       12,
       {0, 1, 2, 4, 8, 16, 32},
       false,
       OutlookModel::kCoin,
       {7001, 2000, 999}},
      {"zero and negative weights",
       3,
       7,
       {0, 3, -1, 0, 2, -4, 5},
       true,
       OutlookModel::kSeed,
       {600, 300, 100}},
      {"more paid places than entries",
       4,
       3,
       {0, 1, 2, 4, 8, 16, 32},
       false,
       OutlookModel::kCoin,
       {400, 300, 200, 100, 50}},
      {"identical brackets",
       3,
       6,
       {0, 1, 2, 4, 8, 16, 32},
       false,
       OutlookModel::kCoin,
       {500, 300, 200},
       {},
       true},
      {"a place between paid ones unpaid",
       3,
       8,
       {0, 1, 1, 2, 2, 3, 3},
       true,
       OutlookModel::kCoin,
       {900, 0, 100}},
      {"the fee back to the last of ten",
       3,
       10,
       {0, 1, 1, 1, 1, 1, 1},
       true,
       OutlookModel::kCoin,
       {6000, 3000, 1000, 0, 0, 0, 0, 0, 0, 500}},
      {"ratings, games decided",
       2,
       6,
       {0, 1, 2, 4, 8, 16, 32},
       true,
       OutlookModel::kRatings,
       {5000, 2500, 1250, 625},
       {48, 49, 53}},
      {"nothing left", 6, 5, {0, 1, 1, 1, 1, 1, 1}, true, OutlookModel::kCoin, {300, 200, 100}},
      {"nothing paid", 4, 4, {0, 1, 2, 4, 8, 16, 32}, false, OutlookModel::kCoin, {0, 0}},
      {"wide lanes",
       4,
       5,
       {0, 1000, 2000, 3000, 4000, 5000, 6000},
       true,
       OutlookModel::kSeed,
       {100000, 1}},
  };
  uint32_t seed = 31;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutlookPool pool = MakePool(seed++, c.k, c.entries, c.weights, c.dups);
    // With equal picks all entries tie at rank 1 in each outcome. Six of them under {500, 300,
    // 200} share all 1000 cents, and place 1 is the only paid place counted.
    if (c.identical)
      for (auto& e : pool.entries) e.picks = pool.entries[0].picks;
    DecideGames(&pool, c.decided, seed);
    for (bool rooting : {false, true}) {  // the walks of first place only, and the others
      SCOPED_TRACE(rooting ? "with the rooting guide" : "first place only");
      OutlookOptions o;
      o.model = c.model;
      o.ratings = Ratings();
      o.rooting = rooting;
      o.threads = 3;
      o.place_amounts = c.amounts;
      OutlookResult r = Outlook(pool, o);
      Brute b = BruteForce(pool, o);
      ASSERT_TRUE(r.exact);
      EXPECT_EQ(r.paid_places, b.paid_places);
      EXPECT_EQ(r.place_amounts, c.amounts);
      for (size_t e = 0; e < r.entries.size(); ++e) {
        SCOPED_TRACE("entry " + std::to_string(e));
        const auto& x = r.entries[e];
        EXPECT_EQ(x.first_alone, b.alone[e]);  // first place as without prizes
        EXPECT_EQ(x.place_counts, b.places[e]);
        EXPECT_EQ(x.in_money, b.in_money[e]);
        EXPECT_EQ(x.can_cash, b.in_money[e] ? OutlookCanWin::kYes : OutlookCanWin::kNo);
        EXPECT_NEAR(x.in_money_chance, b.money_chance[e], 1e-12);
        EXPECT_NEAR(x.expected_winnings, b.expected_cents[e] / 100,
                    1e-9 * (1 + x.expected_winnings));
        // BruteForce's integer masses hold for the coin alone, where all outcomes weigh the same;
        // under the other models the winnings are checked through the doubles above. The maps must
        // have the same keys, so an entry without a prize must have no tie listed at all.
        if (c.model == OutlookModel::kCoin) {
          std::map<int, unsigned __int128> exact;
          for (const auto& w : x.winnings) exact[w.tie] = w.mass_cents;
          EXPECT_TRUE(exact == b.winnings[e]);
        }
      }
      ExpectWinningsAddUpToThePrizes(r, PaidCents(c.amounts, c.entries));
    }
  }
}

// Once every game is decided and the final's points are recorded, ties on
// points are paid as the prizes pay them: by the tiebreaker, the cents that
// do not divide to the first in file order; without the points, shared.
TEST(OutlookMoneyTest, TheFinishedTournamentPaysTiesByTheTiebreaker) {
  struct Case {
    const char* name;
    std::optional<int64_t> final_points;
    std::vector<int64_t> amounts;
    std::vector<const char*> players;  // the last three tie on points
    std::vector<int64_t> cents;        // what each wins
  };
  // With 141 points recorded, the number in brackets after a name is measured by its distance: 150
  // is 9 away and 130 is 11, so Bob takes place 2 and Cy place 3. At 150 and 132 both are 9 away
  // and share 3001 + 1000 = 4001 cents, 2001 to the first in the list and 2000 to the second.
  const Case cases[] = {
      {"closest first",
       141,
       {5000, 3000, 1000},
       {"Ann [1]", "Bob [150]", "Cy [130]", "Di"},
       {5000, 3000, 1000, 0}},
      {"no tiebreaker last",
       141,
       {5000, 3000, 1000},
       {"Ann", "Di", "Bob [100]", "Cy [200]"},
       {5000, 0, 3000, 1000}},
      {"equal distances share, odd cent first",
       141,
       {5000, 3001, 1000},
       {"Ann", "Bob [150]", "Cy [132]", "Di"},
       {5000, 2001, 2000, 0}},
      {"final's points not recorded",
       std::nullopt,
       {5000, 3000, 1000},
       {"Ann", "Bob [141]", "Cy", "Di"},
       {5000, 4000 / 3, 4000 / 3, 4000 / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All six rounds are played and no entries are made, so the players below can be added with
    // picks built from the real winners.
    OutlookPool pool = MakePool(7, 6, 0, {0, 1, 2, 4, 8, 16, 32}, false);
    pool.final_points = c.final_points;
    for (size_t e = 0; e < c.players.size(); ++e) {
      OutlookEntry entry;
      entry.name = c.players[e];
      entry.picks = pool.winners;
      if (e > 0) entry.picks[0] = -1;  // one point less than the first
      pool.entries.push_back(entry);
    }
    // Nothing is left to chance here, so ten simulated tournaments must give the same prizes as
    // the exact run, and splitting into shards must not change them. A single shard passes through
    // MergeOutlook as well.
    for (bool simulate : {false, true})
      for (int shards : {1, 2}) {
        SCOPED_TRACE((simulate ? "simulated, shards " : "exact, shards ") + std::to_string(shards));
        std::vector<OutlookResult> parts;
        for (int part = 0; part < shards; ++part) {
          OutlookOptions o;
          o.place_amounts = c.amounts;
          o.simulate = simulate;
          o.tournaments = 10;
          o.shard_index = part;
          o.shard_count = shards;
          parts.push_back(Outlook(pool, o));
        }
        OutlookResult r;
        std::string error;
        ASSERT_TRUE(MergeOutlook(parts, &r, &error)) << error;
        for (size_t e = 0; e < c.cents.size(); ++e) {
          SCOPED_TRACE(c.players[e]);
          const auto& x = r.entries[e];
          // Half a cent of slack lets an unrounded third of 4000 cents, 1333.33, match the 1333
          // that integer division puts in the table, while a whole cent given to the wrong player
          // still fails.
          EXPECT_NEAR(x.expected_winnings * 100, static_cast<double>(c.cents[e]), 0.5);
          // With one possible outcome an entry is in the money in all counted outcomes or in none.
          EXPECT_EQ(x.in_money, c.cents[e] > 0 ? r.outcomes : 0);
          EXPECT_EQ(x.can_cash, c.cents[e] > 0 ? OutlookCanWin::kYes : OutlookCanWin::kNo);
        }
      }
  }
}

TEST(OutlookMoneyTest, SimulatedPrizesLieWithinTheirMarginsOfTheExactCounts) {
  OutlookPool pool = MakePool(5, 2, 12, {0, 1, 2, 4, 8, 16, 32}, false);
  OutlookOptions o;
  o.place_amounts = {5000, 3000, 2000};
  OutlookResult exact = Outlook(pool, o);
  o.simulate = true;
  o.tournaments = 400000;
  o.seed = 20240321;
  OutlookResult sim = Outlook(pool, o);
  ASSERT_FALSE(sim.exact);
  ExpectWinningsAddUpToThePrizes(sim, 10000);
  const double n = static_cast<double>(o.tournaments), total = static_cast<double>(exact.outcomes);
  for (size_t e = 0; e < sim.entries.size(); ++e) {
    SCOPED_TRACE("entry " + std::to_string(e));
    const auto &s = sim.entries[e], &x = exact.entries[e];
    // The exact count is turned into a share of all outcomes and scaled to the number of simulated
    // tournaments, because the two runs count different totals.
    EXPECT_NEAR(s.in_money, x.in_money / total * n, 2 * s.in_money_margin + 1);
    EXPECT_NEAR(s.in_money_margin,
                1.959964 * std::sqrt(n * s.in_money_chance * (1 - s.in_money_chance)),
                1e-3 * s.in_money_margin + 1e-9);
    for (size_t k = 0; k < 3; ++k) {
      const double p = x.place_counts[k] / total;
      EXPECT_NEAR(s.place_counts[k], p * n, 2 * 1.96 * std::sqrt(n * p * (1 - p)) + 1);
    }
    EXPECT_NEAR(s.expected_winnings, x.expected_winnings, 1.0);  // of 100.00 paid
    // Compares just the yes answers: an entry that can't cash may come back as no or as unknown.
    EXPECT_EQ(s.can_cash == OutlookCanWin::kYes, x.can_cash == OutlookCanWin::kYes);
  }
}

TEST(OutlookMoneyTest, CanCashSearchAgreesWithTheExactAnswer) {
  // One sample, so the search decides nearly every entry; a search out of
  // budget may say "unknown" but never the wrong answer.
  const std::vector<int64_t> plans[] = {{5000, 3000, 2000},
                                        {9000, 0, 0, 1000},
                                        {6000, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000}};
  for (const auto& amounts : plans) {
    // Two runs share a seed, first without and then with extra games decided, so the same pool is
    // searched in both states.
    for (int run = 0; run < 4; ++run) {
      const uint32_t seed = 41 + run / 2;
      SCOPED_TRACE(std::to_string(amounts.size()) + " places, seed " + std::to_string(seed) +
                   (run % 2 ? ", games decided" : ""));
      OutlookPool pool = MakePool(seed, 3, 30, {0, 1, 2, 4, 8, 16, 32}, true);
      if (run % 2) DecideGames(&pool, {56, 58}, seed);
      OutlookOptions o;
      o.place_amounts = amounts;
      OutlookResult exact = Outlook(pool, o);
      o.simulate = true;
      o.tournaments = 1;
      // The large budget must settle every entry correctly; the budget of 2 may give up, but an
      // answer it does give must be right.
      for (uint64_t budget : {uint64_t{1000000}, uint64_t{2}}) {
        o.can_win_budget = budget;
        OutlookResult sim = Outlook(pool, o);
        int no = 0;
        for (size_t e = 0; e < pool.entries.size(); ++e) {
          const OutlookCanWin truth = exact.entries[e].can_cash, found = sim.entries[e].can_cash;
          no += truth == OutlookCanWin::kNo;
          if (budget > 2 || found != OutlookCanWin::kUnknown) {
            EXPECT_EQ(found, truth) << "entry " << e << ", budget " << budget;
          }
        }
        // Guards against a vacuous pass: some entry must truly be out of the money. The long plan
        // is left out because it pays a place far down the table, where a miss is not to be
        // expected.
        if (budget > 2 && amounts.size() < 10) {
          EXPECT_GT(no, 0);  // the search's "no" is seen
        }
      }
    }
  }
}

TEST(OutlookTest, ThreadCountAndShardSplitDoNotChangeOneBit) {
  OutlookPool pool = MakePool(99, 2, 40, {0, 1, 2, 4, 8, 16, 32}, true);
  // Run 0 is exact by seeds, 1 exact by the coin without the guide, 2 simulated, 3 exact with
  // prizes and 4 simulated with prizes. The runs share one pool, so a difference points at the
  // mode.
  for (int run = 0; run < 5; ++run) {
    bool simulate = run == 2 || run == 4;
    SCOPED_TRACE(run);
    OutlookOptions o;
    o.model = run == 1 ? OutlookModel::kCoin : OutlookModel::kSeed;
    o.rooting = run != 1;  // the coin run takes the fast walks of first place only
    if (run >= 3) o.place_amounts = {6000, 3000, 1000};  // prizes, exact and simulated
    o.simulate = simulate;
    o.tournaments = 50000;
    o.seed = 12345;
    o.threads = 1;
    OutlookResult one = Outlook(pool, o);
    o.threads = 7;
    ExpectIdentical(one, Outlook(pool, o));
    // Threads cut to what their tallies may take: one tally's worth, 2.5.
    o.tally_memory = OutlookTally::Bytes(40, 8) * 5 / 2;
    ExpectIdentical(one, Outlook(pool, o));
    o.tally_memory = 1;  // less than one tally: still one thread
    ExpectIdentical(one, Outlook(pool, o));
    o.tally_memory = 0;
    for (int n : {2, 5}) {
      std::vector<OutlookResult> parts;
      // The shards arrive last first and with different thread counts, so the merge must go by
      // shard_index and not by position in the list.
      for (int s = n - 1; s >= 0; --s) {  // any order
        o.shard_index = s;
        o.shard_count = n;
        o.threads = 1 + s;
        parts.push_back(Outlook(pool, o));
      }
      OutlookResult merged;
      std::string error;
      ASSERT_TRUE(MergeOutlook(parts, &merged, &error)) << error;
      ExpectIdentical(one, merged);
      // Takes away shard 0, the last one pushed; a merge must refuse a set with a shard absent
      // rather than return partial counts.
      parts.pop_back();
      EXPECT_FALSE(MergeOutlook(parts, &merged, &error));
    }
  }
}

TEST(OutlookTest, SimulationRepeatsItsSeedAndLiesWithinItsMarginsOfTheExactCounts) {
  // The last: one team's way up to the final decided, its opponents open.
  for (const std::vector<int>& decided :
       {std::vector<int>{}, std::vector<int>{48, 50, 51, 57}, std::vector<int>{48, 56, 60}}) {
    SCOPED_TRACE(std::to_string(decided.size()) + " games decided after round 2");
    OutlookPool pool = MakePool(5, 2, 12, {0, 1, 2, 4, 8, 16, 32}, false);
    DecideGames(&pool, decided, 5);
    OutlookOptions o;
    OutlookResult exact = Outlook(pool, o);
    o.simulate = true;
    o.tournaments = 400000;
    o.seed = 20240321;
    OutlookResult sim = Outlook(pool, o);
    ExpectIdentical(sim, Outlook(pool, o));
    o.seed = 20240322;
    OutlookResult other = Outlook(pool, o);
    // The counts of sole first places serve as a fingerprint of a run: another seed must change
    // them, or the seed would not reach the draws.
    auto alone = [](const OutlookResult& r) {
      std::vector<uint64_t> v;
      for (const auto& e : r.entries) v.push_back(e.first_alone);
      return v;
    };
    EXPECT_NE(alone(other), alone(sim));
    ASSERT_FALSE(sim.exact);
    EXPECT_EQ(sim.outcomes, o.tournaments);
    double n = static_cast<double>(o.tournaments), total = static_cast<double>(exact.outcomes);
    for (size_t e = 0; e < sim.entries.size(); ++e) {
      SCOPED_TRACE("entry " + std::to_string(e));
      const auto &s = sim.entries[e], &x = exact.entries[e];
      // A 95 % margin misses now and then; twice the margin plus one does not
      // for this fixed seed, and a wrong model or count misses by far more.
      EXPECT_NEAR(s.first_alone, x.first_alone / total * n, 2 * s.first_alone_margin + 1);
      EXPECT_NEAR(s.first_shared, x.first_shared / total * n, 2 * s.first_shared_margin + 1);
      // A simulation sees a subset of the possible outcomes, so it can't find a better best rank
      // or a worse worst rank than the exact run.
      EXPECT_GE(s.best_finish, x.best_finish);
      EXPECT_LE(s.worst_finish, x.worst_finish);
      EXPECT_NEAR(s.win_chance, x.win_chance, 0.01);
    }
  }
}

TEST(OutlookTest, CanWinSearchAgreesWithTheExactAnswer) {
  // One sample only, so the search decides nearly every entry.
  // Each pool also with games decided after round 3, among them a
  // semi-final whose other side is still open: the search must not put an
  // entry first through a game its team lost.
  for (int run = 0; run < 6; ++run) {
    const uint32_t seed = 11 + run / 2;
    SCOPED_TRACE(std::to_string(seed) + (run % 2 ? ", games decided" : ""));
    OutlookPool pool = MakePool(seed, 3, 30, {0, 1, 2, 4, 8, 16, 32}, true);
    // Game 60 is fed by 56, decided here, and by 57, still open, which gives the semi-final with
    // one unknown side.
    if (run % 2) DecideGames(&pool, {56, 58, 60}, seed);
    OutlookOptions o;
    OutlookResult exact = Outlook(pool, o);
    o.simulate = true;
    o.tournaments = 1;
    o.can_win_budget = 1000000;  // the whole tree of 7 games fits
    OutlookResult sim = Outlook(pool, o);
    for (size_t e = 0; e < pool.entries.size(); ++e)
      EXPECT_EQ(sim.entries[e].can_win, exact.entries[e].can_win) << "entry " << e;
  }
}

TEST(OutlookTest, CanWinSearchOutOfBudgetAnswersUnknown) {
  // A search that stops before its tree is done knows nothing: it must never
  // say "no" of an entry that can still come first.
  OutlookPool pool = MakePool(12, 2, 30, {0, 1, 2, 4, 8, 16, 32}, true);
  OutlookOptions o;
  OutlookResult exact = Outlook(pool, o);
  o.simulate = true;
  o.tournaments = 1;
  o.can_win_budget = 2;
  OutlookResult sim = Outlook(pool, o);
  int unknown = 0;
  for (size_t e = 0; e < pool.entries.size(); ++e) {
    SCOPED_TRACE("entry " + std::to_string(e));
    OutlookCanWin truth = exact.entries[e].can_win, found = sim.entries[e].can_win;
    if (found != OutlookCanWin::kUnknown) {
      EXPECT_EQ(found, truth);
    }
    // Counts the entries that can win but were left unknown. At least one is needed, or the small
    // budget never cut a search short and the check above proved nothing.
    unknown += found == OutlookCanWin::kUnknown && truth == OutlookCanWin::kYes;
  }
  EXPECT_GT(unknown, 0);
}

TEST(OutlookTest, ThirtyOneGamesLeftAreEnumeratedAndMoreAreSimulated) {
  // A thin shard of each run keeps the 2^31 outcomes of round 2 cheap.
  // Games are counted one by one: round 1 short of its last game with a
  // game of round 2 decided leaves 31 as well; without it, 32.
  std::vector<int> round1_but_last, with_one_of_round2;
  // Games 0 to 30 are round 1 without its last game. Game 32 is fed by games 0 and 1, so it can be
  // decided while game 31 is open.
  for (int g = 0; g < 31; ++g) round1_but_last.push_back(g);
  with_one_of_round2 = round1_but_last;
  with_one_of_round2.push_back(32);
  struct Case {
    int through_round;
    std::vector<int> decided;
    bool simulate;
    bool exact;
    int left;
  };
  // The limit goes by single games: 63 - 32 = 31 is still enumerated, whether the 32 are a whole
  // round or not, and 63 - 31 = 32 is simulated. Asking for a simulation wins even at 31.
  const Case cases[] = {{1, {}, false, true, 31},
                        {1, {}, true, false, 31},
                        {0, {}, false, false, 63},
                        {0, with_one_of_round2, false, true, 31},
                        {0, round1_but_last, false, false, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE("through round " + std::to_string(c.through_round) + " and " +
                 std::to_string(c.decided.size()) + " games" + (c.simulate ? ", simulate" : ""));
    OutlookPool pool = MakePool(8, c.through_round, 3, {0, 1, 2, 4, 8, 16, 32}, false);
    DecideGames(&pool, c.decided, 8);
    OutlookOptions o;
    o.simulate = c.simulate;
    o.tournaments = 4096;
    // With 4096 shards this run handles 2^31 / 4096 = 2^19 outcomes, or one tournament when
    // simulating. outcomes_total still reports the whole run, not the shard's part.
    o.shard_count = 4096;
    OutlookResult r = Outlook(pool, o);
    EXPECT_EQ(r.exact, c.exact);
    EXPECT_EQ(r.games_left, c.left);
    EXPECT_EQ(r.outcomes_total, c.exact ? uint64_t{1} << c.left : 4096);
  }
}

TEST(OutlookTest, SimulatedChancesFollowTheModelOfEachGame) {
  // Under seeds and ratings the two teams of a game have unequal chances, so
  // a game drawn with its teams the wrong way round moves every chance.
  for (OutlookModel model : {OutlookModel::kSeed, OutlookModel::kRatings}) {
    SCOPED_TRACE(static_cast<int>(model));
    OutlookPool pool = MakePool(21, 2, 12, {0, 1, 2, 4, 8, 16, 32}, false);
    OutlookOptions o;
    o.model = model;
    o.ratings = Ratings();
    OutlookResult exact = Outlook(pool, o);
    o.simulate = true;
    o.tournaments = 200000;
    o.seed = 77;
    OutlookResult sim = Outlook(pool, o);
    double n = static_cast<double>(o.tournaments);
    for (size_t e = 0; e < sim.entries.size(); ++e) {
      SCOPED_TRACE("entry " + std::to_string(e));
      double p = exact.entries[e].win_chance;
      // Four standard deviations: at a chance of 0.5 and 200000 tournaments that is about 0.0045.
      // The small constant covers chances of 0 and 1, where the deviation vanishes.
      EXPECT_NEAR(sim.entries[e].win_chance, p, 4 * std::sqrt(p * (1 - p) / n) + 1e-9);
    }
  }
}

TEST(OutlookTest, SimulationMarginsAreNinetyFivePercentHalfWidths) {
  OutlookPool pool = MakePool(5, 2, 12, {0, 1, 2, 4, 8, 16, 32}, false);
  OutlookOptions o;
  o.simulate = true;
  o.tournaments = 10000;
  OutlookResult sim = Outlook(pool, o);
  double n = static_cast<double>(o.tournaments);
  int checked = 0;
  for (const auto& e : sim.entries) {
    for (auto [count, margin] : {std::pair{e.first_alone, e.first_alone_margin},
                                 std::pair{e.first_shared, e.first_shared_margin}}) {
      double p = static_cast<double>(count) / n;
      // 1.96 standard deviations of a binomial count: the normal 95 % interval.
      EXPECT_NEAR(margin, 1.959964 * std::sqrt(n * p * (1 - p)), 1e-3 * margin + 1e-9);
      // A count of zero has a margin of zero and matches trivially, so only counts above zero say
      // anything about the formula.
      checked += count > 0;
    }
  }
  EXPECT_GT(checked, 2);
}

TEST(OutlookTest, MaxPossibleCanLookAliveWhenFirstIsOutOfReach) {
  // B's picks equal A's in every game still to play, so B can never pass A,
  // although B's maximum (every remaining pick right) beats A's score today.
  OutlookPool pool = MakePool(3, 1, 2, {0, 1, 2, 4, 8, 16, 32}, false);
  auto& a = pool.entries[0];
  auto& b = pool.entries[1];
  // A gets all of round 1 right and B all of it wrong; then B is given game 0. That makes 32
  // points against 1. B's maximum is 1 + 5 * 32 = 161, as each later round is worth 32 in total,
  // but A gains the same points, so the gap of 31 stays.
  for (int g = 0; g < 32; ++g) {
    a.picks[g] = pool.winners[g];
    b.picks[g] = pool.winners[g] == pool.field[2 * g] ? pool.field[2 * g + 1] : pool.field[2 * g];
  }
  b.picks[0] = pool.winners[0];
  // Both entries follow the first feeder of each game upwards. Ascending order is needed, as a
  // game copies the pick of a game in the round before.
  for (int g = 32; g < 63; ++g) {  // a consistent bracket of round 1 winners
    int r = Round(g), j = g - FirstGameOfRound(r);
    a.picks[g] = b.picks[g] =
        r == 2 ? pool.winners[2 * j] : a.picks[FirstGameOfRound(r - 1) + 2 * j];
  }
  OutlookOptions o;
  o.simulate = true;
  o.tournaments = 1000;
  OutlookResult r = Outlook(pool, o);
  EXPECT_EQ(r.entries[0].can_win, OutlookCanWin::kYes);
  EXPECT_EQ(r.entries[1].can_win, OutlookCanWin::kNo);
  // Samples can show that an entry wins but not that it can't, so the no must come from the search
  // itself.
  EXPECT_EQ(r.entries[1].search, OutlookCanWin::kNo);
  EXPECT_EQ(r.entries[1].best_finish, 2);
}

TEST(OutlookTest, RejectsWhatIsNotAPool) {
  OutlookPool good = MakePool(1, 2, 3, {0, 1, 2, 3, 4, 5, 6}, false);
  OutlookOptions o;
  OutlookResult r;
  std::string error;
  OutlookPool bad = good;
  // Game 33 is fed by games 2 and 3, which slots 4 to 7 play, so the team of slot 0 can't have won
  // it. The message counts games from 1, hence 34.
  bad.winners[33] = bad.field[0] == bad.winners[33] ? bad.field[5] : bad.field[0];
  EXPECT_FALSE(ComputeOutlook(bad, o, &r, &error));
  EXPECT_NE(error.find("game 34"), std::string::npos) << error;
  // Each trial starts again from the good pool, so that one fault at a time is refused.
  bad = good;
  bad.entries.clear();
  EXPECT_FALSE(ComputeOutlook(bad, o, &r, &error));
  bad = good;
  bad.results_through_round = 7;
  EXPECT_FALSE(ComputeOutlook(bad, o, &r, &error));
  // Shard numbers start at 0, so index 2 of 2 is one past the end.
  o.shard_index = 2;
  o.shard_count = 2;
  EXPECT_FALSE(ComputeOutlook(good, o, &r, &error));
  o = {};
  o.model = OutlookModel::kRatings;
  // Ten ratings can't cover a field of 64.
  o.ratings.assign(10, 1500);
  EXPECT_FALSE(ComputeOutlook(good, o, &r, &error));
  o = {};
  o.place_amounts = {500, -1};
  EXPECT_FALSE(ComputeOutlook(good, o, &r, &error));
  // The first amount equals the limit and the extra cent takes the sum over it, so the total is
  // what gets refused.
  o.place_amounts = {kOutlookMaxPrizeCents, 1};
  EXPECT_FALSE(ComputeOutlook(good, o, &r, &error));
}

TEST(OutlookTest, ProgressReachesTheTotal) {
  OutlookPool pool = MakePool(2, 2, 5, {0, 1, 2, 3, 4, 5, 6}, false);
  OutlookOptions o;
  uint64_t last = 0, total = 0;
  int calls = 0;
  // Reports may repeat a number but must not go back, and the last one must equal the total: 2^15
  // = 32768 outcomes for the 15 games left after round 2.
  o.progress = [&](uint64_t done, uint64_t t) {
    EXPECT_GE(done, last);
    last = done;
    total = t;
    ++calls;
  };
  Outlook(pool, o);
  EXPECT_GE(calls, 2);
  EXPECT_EQ(total, uint64_t{1} << 15);
  EXPECT_EQ(last, total);
}

}  // namespace
