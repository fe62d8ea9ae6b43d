// outlook.cpp: the outlook engine.
//
// Exact runs walk the undecided games top down: first the champion, then for
// every game (final first) the team that comes up from its other half. Every
// choice fixes a team's whole path, so the scores of all entries move by one
// vector add per choice, and the last level (the losers of round k+2, each
// one of two teams) is a block of independent binary choices walked in Gray
// order: one vector add per outcome. Best and worst finish are exact too: per
// block the entries' lowest and highest scores bound every rank, and only the
// entries whose bound could still move their best or worst are ranked at the
// outcomes of that block.
#include "pool/outlook.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

// Score vectors are GCC vector types of 32 bytes; the hot loops are cloned for
// AVX2 and plain SSE2, and the helpers that pass vectors by value are inlined,
// so the ABI note about AVX arguments does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr int kRoundOffset[8] = {0, 0, 32, 48, 56, 60, 62, 63};  // first game of round r
constexpr int kSeedOrder[16] = {1, 16, 8, 9, 5, 12, 4, 13, 6, 11, 3, 14, 7, 10, 2, 15};
constexpr uint64_t kTaskTarget = 4096;  // exact runs split into at least this many tasks
constexpr uint64_t kSimChunk = 1024;    // tournaments per simulation task
constexpr int kFixedShift = 62;         // exact masses: probability x 2^62
constexpr uint64_t kSampleMass = uint64_t{1} << 32;
constexpr int32_t kLaneLimit = 32000;  // scores this small fit int16 lanes

int RoundOf(int g) {
  int r = 1;
  while (g >= kRoundOffset[r + 1]) ++r;
  return r;
}

uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
constexpr uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

// Everything the workers read, fixed before they start.
struct Prep {
  int k = 0, m = 0, F = 0, E = 0, Epad = 0;
  bool wide = false;                 // int32 lanes
  bool coin = true;
  std::vector<int16_t> fid;          // frontier (teams alive) ids
  std::vector<int> fslot;            // their field slots
  std::vector<double> q;             // F x F: chance that frontier a beats b
  std::array<int32_t, kOutlookGames> w{};
  std::vector<int32_t> score0;       // points from decided games
  std::vector<int16_t> picks;        // kOutlookGames x Epad, padding -1
  std::vector<int> level_game;       // per level: its game, -1 for the champion
  std::vector<int> branch;           // options per level
  int U = 0, nb = 0;                 // upper levels, block levels
  int nn = 0;                        // games of the next round
  uint64_t coin_pfix = 0;
  std::vector<uint64_t> fmask;       // per game: dense ids of the teams that can reach it
  std::vector<int8_t> dense_pick;    // kOutlookGames x E: dense id of the pick, -1 none
};

// Field slot of the winner of every decided game, bottom up.
std::array<std::array<int, 64>, 7> WinnerSlots(const OutlookPool& pool) {
  std::array<std::array<int, 64>, 7> ws{};
  for (int s = 0; s < 64; ++s) ws[0][s] = s;
  for (int r = 1; r <= pool.results_through_round; ++r)
    for (int j = 0; j < (64 >> r); ++j) {
      int a = ws[r - 1][2 * j];
      int b = ws[r - 1][2 * j + 1];
      ws[r][j] = pool.winners[kRoundOffset[r] + j] == pool.field[a] ? a : b;
    }
  return ws;
}

bool Validate(const OutlookPool& pool, const OutlookOptions& o, std::string* error) {
  auto fail = [&](std::string m) {
    if (error) *error = std::move(m);
    return false;
  };
  int k = pool.results_through_round;
  if (k < 0 || k > 6) return fail("results_through_round must be 0 to 6");
  for (int16_t id : pool.field)
    if (id < 0) return fail("field team ids must not be negative");
  std::array<int16_t, 64> prev = pool.field;
  for (int r = 1; r <= k; ++r)
    for (int j = 0; j < (64 >> r); ++j) {
      int16_t wnr = pool.winners[kRoundOffset[r] + j];
      if (wnr != prev[2 * j] && wnr != prev[2 * j + 1])
        return fail("winner of game " + std::to_string(kRoundOffset[r] + j + 1) +
                    " is not one of its two teams");
      prev[j] = wnr;
    }
  int64_t bound = 0;
  for (int r = 1; r <= 6; ++r) bound += int64_t{64 >> r} * std::abs(int64_t{pool.weights[r]});
  if (bound > (int64_t{1} << 29)) return fail("round weights too large");
  if (pool.entries.empty()) return fail("no entries");
  if (pool.entries.size() > (size_t{1} << 24)) return fail("too many entries");
  if (o.shard_count < 1 || o.shard_index < 0 || o.shard_index >= o.shard_count)
    return fail("shard index must be 0 to shard count - 1");
  if (o.threads < 0) return fail("threads must not be negative");
  if (o.model == OutlookModel::kRatings) {
    for (int16_t id : pool.field)
      if (static_cast<size_t>(id) >= o.ratings.size()) return fail("a team has no rating");
  }
  bool simulate = o.simulate || (64 >> k) - 1 > kOutlookExactMaxGamesLeft;
  if (simulate && (o.tournaments < 1 || o.tournaments > kOutlookMaxTournaments))
    return fail("tournaments must be 1 to 2^31");
  if (simulate && o.tournaments < static_cast<uint64_t>(o.shard_count))
    return fail("fewer tournaments than shards");
  return true;
}

Prep Prepare(const OutlookPool& pool, const OutlookOptions& o) {
  Prep P;
  P.k = pool.results_through_round;
  P.F = 64 >> P.k;
  P.m = P.F - 1;
  P.E = static_cast<int>(pool.entries.size());
  P.Epad = (P.E + 15) / 16 * 16;
  P.coin = o.model == OutlookModel::kCoin;
  auto ws = WinnerSlots(pool);
  for (int f = 0; f < P.F; ++f) {
    P.fslot.push_back(ws[P.k][f]);
    P.fid.push_back(pool.field[ws[P.k][f]]);
  }
  P.q.assign(static_cast<size_t>(P.F) * P.F, 0.5);
  for (int a = 0; a < P.F; ++a)
    for (int b = 0; b < P.F; ++b)
      P.q[a * P.F + b] = OutlookWinChance(o.model, pool.field, o.ratings, P.fslot[a], P.fslot[b]);
  int64_t bound = 0;
  for (int g = 0; g < kOutlookGames; ++g) {
    P.w[g] = pool.weights[RoundOf(g)];
    bound += std::abs(int64_t{P.w[g]});
  }
  P.wide = bound > kLaneLimit;
  P.picks.assign(static_cast<size_t>(kOutlookGames) * P.Epad, -1);
  P.score0.assign(P.E, 0);
  for (int i = 0; i < P.E; ++i) {
    const auto& e = pool.entries[i];
    for (int g = 0; g < kOutlookGames; ++g) {
      P.picks[static_cast<size_t>(g) * P.Epad + i] = e.picks[g];
      if (RoundOf(g) <= P.k && e.picks[g] == pool.winners[g]) P.score0[i] += P.w[g];
    }
  }
  // Levels, top down: the champion, then every game of rounds 6 .. k+2.
  if (P.m > 0) {
    P.level_game.push_back(-1);
    P.branch.push_back(P.F);
    for (int r = 6; r >= P.k + 2; --r)
      for (int j = 0; j < (64 >> r); ++j) {
        P.level_game.push_back(kRoundOffset[r] + j);
        P.branch.push_back(1 << (r - 1 - P.k));
      }
  }
  int L = static_cast<int>(P.level_game.size());
  while (P.nb < L && P.branch[L - 1 - P.nb] == 2) ++P.nb;
  P.U = L - P.nb;
  P.nn = P.k < 6 ? (64 >> (P.k + 1)) : 0;
  P.coin_pfix = uint64_t{1} << (kFixedShift - std::min(P.m, kFixedShift));
  // Dense team ids for the can-win search.
  std::vector<int16_t> ids(P.fid.begin(), P.fid.end());
  std::vector<int16_t> all(pool.field.begin(), pool.field.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  auto dense = [&](int16_t id) -> int8_t {
    auto it = std::lower_bound(all.begin(), all.end(), id);
    return it != all.end() && *it == id ? static_cast<int8_t>(it - all.begin()) : int8_t{-1};
  };
  P.fmask.assign(kOutlookGames, 0);
  for (int g = 0; g < kOutlookGames; ++g) {
    int r = RoundOf(g);
    if (r <= P.k) continue;
    int span = 1 << (r - P.k);
    int j = g - kRoundOffset[r];
    for (int f = j * span; f < (j + 1) * span; ++f) P.fmask[g] |= uint64_t{1} << dense(P.fid[f]);
  }
  P.dense_pick.assign(static_cast<size_t>(kOutlookGames) * P.E, -1);
  for (int i = 0; i < P.E; ++i)
    for (int g = 0; g < kOutlookGames; ++g)
      P.dense_pick[static_cast<size_t>(g) * P.E + i] = dense(pool.entries[i].picks[g]);
  return P;
}

// The options of a level given the winners fixed above it: frontier teams
// lo .. lo+cnt-1, each of which then wins every game up to `top`.
struct Options {
  int lo, cnt, top, winner;  // winner: frontier index of the level game's winner, -1 none
};
Options LevelOptions(const Prep& P, int level, const int* win) {
  int g = P.level_game[level];
  if (g < 0) return {0, P.F, kOutlookGames - 1, -1};
  int r = RoundOf(g);
  int j = g - kRoundOffset[r];
  int sh = r - 1 - P.k;
  int W = win[g];
  int other = 1 - ((W >> sh) & 1);
  return {(2 * j + other) << sh, 1 << sh, kRoundOffset[r - 1] + 2 * j + other, W};
}
double Factor(const Prep& P, const Options& op, int f) {
  double qw = op.winner >= 0 ? P.q[op.winner * P.F + f] : 1.0;
  return qw * P.q[f * P.F + (f ^ 1)];
}

// Integer results of one worker; summing them is associative.
struct Acc {
  std::vector<uint64_t> alone, shared, wmass, smass, champs, nfm, side;
  std::vector<int32_t> best, worst;
  uint64_t mass_total = 0, outcomes = 0;
  void Init(int E, int nn) {
    alone.assign(E, 0);
    shared.assign(E, 0);
    wmass.assign(E, 0);
    smass.assign(E, 0);
    champs.assign(E, 0);
    nfm.assign(static_cast<size_t>(E) * nn, 0);
    side.assign(nn, 0);
    best.assign(E, std::numeric_limits<int32_t>::max());
    worst.assign(E, 0);
  }
  void Add(const Acc& o) {
    for (size_t i = 0; i < alone.size(); ++i) {
      alone[i] += o.alone[i];
      shared[i] += o.shared[i];
      wmass[i] += o.wmass[i];
      smass[i] += o.smass[i];
      champs[i] |= o.champs[i];
      best[i] = std::min(best[i], o.best[i]);
      worst[i] = std::max(worst[i], o.worst[i]);
    }
    for (size_t i = 0; i < nfm.size(); ++i) nfm[i] += o.nfm[i];
    for (size_t i = 0; i < side.size(); ++i) side[i] += o.side[i];
    mass_total += o.mass_total;
    outcomes += o.outcomes;
  }
};

typedef int16_t V16 __attribute__((vector_size(32)));
typedef int32_t V32 __attribute__((vector_size(32)));
template <class Lane>
struct VecOf;
template <>
struct VecOf<int16_t> {
  using V = V16;
};
template <>
struct VecOf<int32_t> {
  using V = V32;
};

// How many of a set of scores lie strictly above a value: a histogram when
// the scores span a small range, else a sorted copy.
template <class Lane>
struct Above {
  std::vector<int32_t> above;
  std::vector<Lane> sorted;
  Lane lo = 0, hi = 0;
  int n = 0;
  bool hist = true;
  void Build(const Lane* v, int count) {
    n = count;
    lo = *std::min_element(v, v + count);
    hi = *std::max_element(v, v + count);
    int64_t range = int64_t{hi} - lo;
    hist = range <= 4 * int64_t{count} + 256;
    if (hist) {
      above.assign(range + 1, 0);
      for (int i = 0; i < count; ++i) ++above[v[i] - lo];
      int32_t acc = 0;
      for (int64_t x = range; x >= 0; --x) {
        int32_t c = above[x];
        above[x] = acc;
        acc += c;
      }
    } else {
      sorted.assign(v, v + count);
      std::sort(sorted.begin(), sorted.end());
    }
  }
  int32_t Count(Lane x) const {
    if (x < lo) return n;
    if (x >= hi) return 0;
    if (hist) return above[x - lo];
    return static_cast<int32_t>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), x));
  }
};

template <class Lane>
struct Worker {
  using V = typename VecOf<Lane>::V;
  static constexpr int kW = 32 / sizeof(Lane);
  const Prep& P;
  const OutlookOptions& O;
  int E, Epad, nv;
  Acc acc;
  std::vector<Lane> picks;  // kOutlookGames x Epad
  std::vector<Lane> sc;     // per depth, Epad each
  std::vector<double> prob;
  std::vector<uint32_t> nmask;
  std::array<int, kOutlookGames> win{};
  std::vector<Lane> cur, lo, hi, dl;  // block: scores, bounds, per-level differences
  std::vector<uint64_t> pfix_tab;
  std::vector<int> cand, firsts;
  std::vector<uint64_t> recip;
  Above<Lane> ab_lo, ab_hi, ab_cur;
  // The block being walked.
  struct BlockLevel {
    int f0, f1, next_bit;
    bool champion;
  };
  std::vector<BlockLevel> bl;

  Worker(const Prep& p, const OutlookOptions& o) : P(p), O(o), E(p.E), Epad(p.Epad), nv(p.Epad / kW) {
    acc.Init(E, P.nn);
    picks.assign(P.picks.begin(), P.picks.end());
    int L = P.U + P.nb;
    sc.assign(static_cast<size_t>(L + 2) * Epad, std::numeric_limits<Lane>::min());
    for (int i = 0; i < E; ++i) sc[i] = static_cast<Lane>(P.score0[i]);
    prob.assign(L + 2, 1.0);
    nmask.assign(L + 2, 0);
    cur.assign(Epad, 0);
    lo.assign(Epad, 0);
    hi.assign(Epad, 0);
    dl.assign(static_cast<size_t>(std::max(P.nb, 1)) * Epad, 0);
    pfix_tab.assign(size_t{1} << P.nb, 0);
    recip.assign(65, 0);
    for (int c = 2; c <= 64; ++c) recip[c] = UINT64_MAX / c;
    win.fill(0);
  }

  static V Load(const Lane* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static void Store(Lane* p, V v) { std::memcpy(p, &v, sizeof v); }
  static V Splat(Lane x) {
    V v;
    for (int l = 0; l < kW; ++l) v[l] = x;
    return v;
  }

  // dst += the points of team f winning every game from round k+1 up to top.
  [[gnu::always_inline]] inline void AddPath(Lane* dst, int f, int top) {
    int rtop = RoundOf(top);
    for (int r = P.k + 1; r <= rtop; ++r) {
      int g = kRoundOffset[r] + (f >> (r - P.k));
      win[g] = f;
      if (P.w[g] == 0) continue;
      V vid = Splat(Lane(P.fid[f]));
      V vw = Splat(Lane(P.w[g]));
      const Lane* pk = &picks[static_cast<size_t>(g) * Epad];
      for (int v = 0; v < nv; ++v) {
        V x = Load(dst + v * kW);
        x += (Load(pk + v * kW) == vid) & vw;
        Store(dst + v * kW, x);
      }
    }
  }

  uint64_t ShareOf(uint64_t pfix, int c) const {
    if (c == 1) return pfix;
    uint64_t r = c <= 64 ? recip[c] : UINT64_MAX / c;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(pfix) * r) >> 64);
  }

  static Lane HMax(V v) {
    Lane m = v[0];
    for (int i = 1; i < kW; ++i) m = std::max<Lane>(m, v[i]);
    return m;
  }

  // One outcome with scores s: first place, masses, the rooting guide, and
  // the ranks of the candidates (all entries when `all`).
  [[gnu::always_inline]] inline void Leaf(const Lane* s, uint64_t pfix, int champ_f, uint32_t nm, bool all) {
    V vm = Load(s);
    for (int v = 1; v < nv; ++v) {
      V x = Load(s + v * kW);
      vm = vm > x ? vm : x;
    }
    Lane M = HMax(vm);
    V vM = Splat(M);
    firsts.clear();
    for (int v = 0; v < nv; ++v) {
      V e = Load(s + v * kW) == vM;
      uint64_t bits[4];
      std::memcpy(bits, &e, sizeof bits);
      if ((bits[0] | bits[1] | bits[2] | bits[3]) == 0) continue;
      for (int l = 0; l < kW; ++l)
        if (e[l]) firsts.push_back(v * kW + l);
    }
    int c = static_cast<int>(firsts.size());
    acc.mass_total += pfix;
    ++acc.outcomes;
    if (O.rooting)
      for (int gi = 0; gi < P.nn; ++gi)
        if ((nm >> gi) & 1) acc.side[gi] += pfix;
    uint64_t share = ShareOf(pfix, c);
    uint64_t champ = uint64_t{1} << P.fslot[champ_f];
    for (int i : firsts) {
      ++(c == 1 ? acc.alone : acc.shared)[i];
      acc.wmass[i] += pfix;
      acc.smass[i] += share;
      acc.champs[i] |= champ;
      if (O.rooting)
        for (int gi = 0; gi < P.nn; ++gi)
          if ((nm >> gi) & 1) acc.nfm[static_cast<size_t>(i) * P.nn + gi] += pfix;
    }
    if (all) {
      ab_cur.Build(s, E);
      for (int i = 0; i < E; ++i) Rank(i, 1 + ab_cur.Count(s[i]));
      return;
    }
    if (cand.empty()) return;
    if (nv >= 16384 || cand.size() * nv > static_cast<size_t>(2 * E + 64)) {
      ab_cur.Build(s, E);
      for (int i : cand) Rank(i, 1 + ab_cur.Count(s[i]));
      return;
    }
    for (int i : cand) {
      V vs = Splat(s[i]);
      V cnt{};
      for (int v = 0; v < nv; ++v) cnt -= Load(s + v * kW) > vs;  // padding lanes hold the minimum
      int32_t n = 0;
      for (int l = 0; l < kW; ++l) n += cnt[l];
      Rank(i, 1 + n);
    }
  }
  void Rank(int i, int32_t r) {
    acc.best[i] = std::min(acc.best[i], r);
    acc.worst[i] = std::max(acc.worst[i], r);
  }

  // Walks the block of binary levels below scores `base`.
  [[gnu::always_inline]] inline void WalkBlockImpl(const Lane* base, double pbase, uint32_t nm) {
    int nb = P.nb;
    std::memcpy(cur.data(), base, sizeof(Lane) * Epad);
    std::memcpy(lo.data(), base, sizeof(Lane) * Epad);
    std::memcpy(hi.data(), base, sizeof(Lane) * Epad);
    bl.clear();
    std::array<double, 2 * 64> fac{};
    for (int l = 0; l < nb; ++l) {
      int level = P.U + l;
      Options op = LevelOptions(P, level, win.data());
      int f0 = op.lo, f1 = op.lo + 1;
      bl.push_back({f0, f1, f0 >> 1, P.level_game[level] < 0});
      fac[2 * l] = Factor(P, op, f0);
      fac[2 * l + 1] = Factor(P, op, f1);
      nm |= uint32_t{1} << (f0 >> 1);
      // dl = A1 - A0 where A_o is the path points of option o (one game).
      Lane* d = &dl[static_cast<size_t>(l) * Epad];
      std::fill(d, d + Epad, Lane{0});
      AddPath(d, f1, op.top);
      {
        // A0 into a scratch: reuse the path of f0 by subtracting it from d
        // after adding it to cur.
        int g = op.top;
        V vid = Splat(Lane(P.fid[f0]));
        V vw = Splat(Lane(P.w[g]));
        const Lane* pk = &picks[static_cast<size_t>(g) * Epad];
        for (int v = 0; v < nv; ++v) {
          V a0 = (Load(pk + v * kW) == vid) & vw;
          V a1 = Load(d + v * kW);
          Store(cur.data() + v * kW, Load(cur.data() + v * kW) + a0);
          Store(lo.data() + v * kW, Load(lo.data() + v * kW) + (a0 < a1 ? a0 : a1));
          Store(hi.data() + v * kW, Load(hi.data() + v * kW) + (a0 > a1 ? a0 : a1));
          Store(d + v * kW, a1 - a0);
        }
      }
    }
    uint32_t n_out = uint32_t{1} << nb;
    if (!P.coin) {
      pfix_tab[0] = 0;
      std::array<double, 1 << 8> pt{};
      std::vector<double> big;
      double* p = pt.data();
      if (n_out > pt.size()) {
        big.assign(n_out, 0);
        p = big.data();
      }
      p[0] = pbase;
      for (int l = 0; l < nb; ++l)
        for (uint32_t mk = 0; mk < (1u << l); ++mk) {
          double h = p[mk] * fac[2 * l + 1];
          p[mk] = p[mk] * fac[2 * l];
          p[mk | (1u << l)] = h;
        }
      for (uint32_t mk = 0; mk < n_out; ++mk)
        pfix_tab[mk] = static_cast<uint64_t>(std::llround(std::ldexp(p[mk], kFixedShift)));
    }
    // Candidates for a new best or worst finish somewhere in this block.
    cand.clear();
    ab_lo.Build(lo.data(), E);
    ab_hi.Build(hi.data(), E);
    for (int i = 0; i < E; ++i) {
      int32_t opt = 1 + ab_lo.Count(hi[i]);
      int32_t pess = 1 + ab_hi.Count(lo[i]) - (hi[i] > lo[i] ? 1 : 0);
      if (opt < acc.best[i] || pess > acc.worst[i]) cand.push_back(i);
    }
    int champ_fixed = P.k == 6 ? 0 : win[kOutlookGames - 1];
    auto champ_of = [&](uint32_t mk) {
      if (nb > 0 && bl[0].champion) return (mk & 1) ? bl[0].f1 : bl[0].f0;
      return champ_fixed;
    };
    uint32_t mask = 0;
    Leaf(cur.data(), P.coin ? P.coin_pfix : pfix_tab[0], champ_of(0), nm, false);
    for (uint32_t j = 1; j < n_out; ++j) {
      int l = std::countr_zero(j);
      mask ^= 1u << l;
      const Lane* d = &dl[static_cast<size_t>(l) * Epad];
      Lane* c = cur.data();
      if ((mask >> l) & 1) {
        for (int v = 0; v < nv; ++v) Store(c + v * kW, Load(c + v * kW) + Load(d + v * kW));
      } else {
        for (int v = 0; v < nv; ++v) Store(c + v * kW, Load(c + v * kW) - Load(d + v * kW));
      }
      nm ^= uint32_t{1} << bl[l].next_bit;
      Leaf(c, P.coin ? P.coin_pfix : pfix_tab[mask], champ_of(mask), nm, false);
    }
  }

  void WalkBlock(const Lane* base, double pbase, uint32_t nm);

  // Fixes option f of `level` below depth `level`.
  void Apply(int level, int f) {
    Options op = LevelOptions(P, level, win.data());
    Lane* dst = &sc[static_cast<size_t>(level + 1) * Epad];
    std::memcpy(dst, &sc[static_cast<size_t>(level) * Epad], sizeof(Lane) * Epad);
    AddPath(dst, f, op.top);
    prob[level + 1] = prob[level] * Factor(P, op, f);
    nmask[level + 1] = nmask[level] | ((f & 1) == 0 ? uint32_t{1} << (f >> 1) : 0u);
  }
  void Dfs(int level) {
    if (level == P.U) {
      WalkBlock(&sc[static_cast<size_t>(level) * Epad], prob[level], nmask[level]);
      return;
    }
    Options op = LevelOptions(P, level, win.data());
    for (int o = 0; o < op.cnt; ++o) {
      Apply(level, op.lo + o);
      Dfs(level + 1);
    }
  }
  // Task t: the first `depth` levels fixed by the digits of t.
  void RunTask(uint64_t t, int depth) {
    std::array<int, 64> digit{};
    for (int l = depth - 1; l >= 0; --l) {
      digit[l] = static_cast<int>(t % P.branch[l]);
      t /= P.branch[l];
    }
    for (int l = 0; l < depth; ++l) {
      Options op = LevelOptions(P, l, win.data());
      Apply(l, op.lo + digit[l]);
    }
    Dfs(depth);
  }

  // Simulated tournaments [t0, t1).
  [[gnu::always_inline]] inline void SimulateImpl(uint64_t t0, uint64_t t1) {
    uint64_t key = Mix(O.seed + kGolden);
    for (uint64_t n = t0; n < t1; ++n) {
      uint64_t state = Mix(key ^ Mix(n + kGolden));
      std::memcpy(cur.data(), sc.data(), sizeof(Lane) * Epad);
      uint32_t nm = 0;
      for (int r = P.k + 1; r <= 6; ++r)
        for (int j = 0; j < (64 >> r); ++j) {
          int g = kRoundOffset[r] + j;
          int a = r == P.k + 1 ? 2 * j : win[kRoundOffset[r - 1] + 2 * j];
          int b = r == P.k + 1 ? 2 * j + 1 : win[kRoundOffset[r - 1] + 2 * j + 1];
          state += kGolden;
          double u = static_cast<double>(Mix(state) >> 11) * 0x1.0p-53;
          int wnr = u < P.q[a * P.F + b] ? a : b;
          if (r == P.k + 1 && wnr == a) nm |= uint32_t{1} << j;
          win[g] = wnr;
          if (P.w[g] == 0) continue;
          V vid = Splat(Lane(P.fid[wnr]));
          V vw = Splat(Lane(P.w[g]));
          const Lane* pk = &picks[static_cast<size_t>(g) * Epad];
          Lane* c = cur.data();
          for (int v = 0; v < nv; ++v) Store(c + v * kW, Load(c + v * kW) + ((Load(pk + v * kW) == vid) & vw));
        }
      Leaf(cur.data(), kSampleMass, P.k == 6 ? 0 : win[kOutlookGames - 1], nm, true);
    }
  }
  void Simulate(uint64_t t0, uint64_t t1);
};

__attribute__((target_clones("avx2", "default"))) void WalkBlock16(Worker<int16_t>& w, const int16_t* base,
                                                                   double p, uint32_t nm) {
  w.WalkBlockImpl(base, p, nm);
}
__attribute__((target_clones("avx2", "default"))) void WalkBlock32(Worker<int32_t>& w, const int32_t* base,
                                                                   double p, uint32_t nm) {
  w.WalkBlockImpl(base, p, nm);
}
__attribute__((target_clones("avx2", "default"))) void Simulate16(Worker<int16_t>& w, uint64_t t0, uint64_t t1) {
  w.SimulateImpl(t0, t1);
}
__attribute__((target_clones("avx2", "default"))) void Simulate32(Worker<int32_t>& w, uint64_t t0, uint64_t t1) {
  w.SimulateImpl(t0, t1);
}
template <>
void Worker<int16_t>::WalkBlock(const int16_t* base, double p, uint32_t nm) {
  WalkBlock16(*this, base, p, nm);
}
template <>
void Worker<int32_t>::WalkBlock(const int32_t* base, double p, uint32_t nm) {
  WalkBlock32(*this, base, p, nm);
}
template <>
void Worker<int16_t>::Simulate(uint64_t t0, uint64_t t1) {
  Simulate16(*this, t0, t1);
}
template <>
void Worker<int32_t>::Simulate(uint64_t t0, uint64_t t1) {
  Simulate32(*this, t0, t1);
}

int ThreadCount(const OutlookOptions& o, uint64_t tasks) {
  uint64_t n = o.threads > 0 ? static_cast<uint64_t>(o.threads) : std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(std::max<uint64_t>(1, std::min(n, tasks)));
}

// Runs tasks [t0, t1) on the threads, `work(worker, task)` each; reports
// progress from the calling thread; sums the workers' results into `total`.
template <class Lane, class Work>
void RunTasks(const Prep& P, const OutlookOptions& o, uint64_t t0, uint64_t t1, uint64_t per_task,
              uint64_t total_outcomes, Work work, Acc* total) {
  int n = ThreadCount(o, t1 - t0);
  std::atomic<uint64_t> next{t0};
  std::atomic<uint64_t> done{0};
  std::atomic<int> running{n};
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Acc> accs(n);
  std::vector<std::thread> pool;
  for (int t = 0; t < n; ++t)
    pool.emplace_back([&, t] {
      Worker<Lane> w(P, o);
      for (uint64_t task; (task = next.fetch_add(1)) < t1;) {
        work(w, task);
        done.fetch_add(per_task, std::memory_order_relaxed);
      }
      accs[t] = std::move(w.acc);
      std::lock_guard<std::mutex> lock(mu);
      if (--running == 0) cv.notify_all();
    });
  if (o.progress) o.progress(0, total_outcomes);
  {
    std::unique_lock<std::mutex> lock(mu);
    while (running > 0) {
      cv.wait_for(lock, std::chrono::milliseconds(250));
      if (running > 0 && o.progress) {
        lock.unlock();
        o.progress(std::min(done.load(), total_outcomes), total_outcomes);
        lock.lock();
      }
    }
  }
  for (auto& th : pool) th.join();
  total->Init(P.E, P.nn);
  for (auto& a : accs) total->Add(a);
  if (o.progress) o.progress(total_outcomes, total_outcomes);
}

// ---------------------------------------------------------------------------
// The can-win search: a depth-first search over the same top-down choices for
// an outcome in which entry i has at least as many points as every other.
// For each rival j it keeps a lower bound of (j's points - i's points): the
// fixed games exactly, each open game at its most favourable winner for i.

struct Search {
  const Prep& P;
  int i = 0;
  uint64_t budget = 0, nodes = 0;
  std::vector<int> rivals;
  std::vector<int32_t> D;     // per rival: lower bound of its lead over i
  std::vector<int32_t> minc;  // per rival x game: the open game's part of D
  std::array<int, kOutlookGames> win{};
  int levels = 0;

  explicit Search(const Prep& p) : P(p), levels(p.U + p.nb) {}

  int8_t Pick(int g, int e) const { return P.dense_pick[static_cast<size_t>(g) * P.E + e]; }
  // Most and least of w * ([pj wins] - [pi wins]) over the teams that can win g.
  void Range(int g, int8_t pi, int8_t pj, int32_t* mn, int32_t* mx) const {
    uint64_t fm = P.fmask[g];
    int32_t w = P.w[g];
    bool pi_in = pi >= 0 && ((fm >> pi) & 1);
    bool pj_in = pj >= 0 && pj != pi && ((fm >> pj) & 1);
    bool other = std::popcount(fm) > (pi_in ? 1 : 0) + (pj_in ? 1 : 0);
    int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
    auto take = [&](int32_t v) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    };
    if (pi_in) take(pj == pi ? 0 : -w);
    if (pj_in) take(w);
    if (other) take(0);
    *mn = lo;
    *mx = hi;
  }
  int32_t Actual(int g, int e, int f) const {
    int16_t id = P.fid[f];
    const int16_t* pk = &P.picks[static_cast<size_t>(g) * P.Epad];
    return P.w[g] * ((pk[e] == id ? 1 : 0) - (pk[i] == id ? 1 : 0));
  }

  OutlookCanWin Run(int entry, uint64_t node_budget) {
    i = entry;
    budget = node_budget;
    nodes = 0;
    rivals.clear();
    D.clear();
    std::vector<int> open;
    for (int g = 0; g < kOutlookGames; ++g)
      if (RoundOf(g) > P.k) open.push_back(g);
    std::vector<int32_t> row(kOutlookGames);
    minc.clear();
    for (int j = 0; j < P.E; ++j) {
      if (j == i) continue;
      int32_t lo = P.score0[j] - P.score0[i], hi = lo;
      for (int g : open) {
        int32_t a, b;
        Range(g, Pick(g, i), Pick(g, j), &a, &b);
        row[g] = a;
        lo += a;
        hi += b;
      }
      if (lo > 0) return OutlookCanWin::kNo;
      if (hi <= 0) continue;  // never ahead of i
      rivals.push_back(j);
      D.push_back(lo);
      minc.insert(minc.end(), row.begin(), row.end());
    }
    if (rivals.empty()) return OutlookCanWin::kYes;
    bool out = false;
    bool found = Dive(0, &out);
    if (found) return OutlookCanWin::kYes;
    return out ? OutlookCanWin::kUnknown : OutlookCanWin::kNo;
  }

  // Fixes team f up to `top`: adds (sign +1) or takes back (-1) its games.
  bool Fix(int f, int top, int sign) {
    int rtop = RoundOf(top);
    bool ok = true;
    for (size_t r = 0; r < rivals.size(); ++r) {
      int32_t d = 0;
      for (int rr = P.k + 1; rr <= rtop; ++rr) {
        int g = kRoundOffset[rr] + (f >> (rr - P.k));
        d += Actual(g, rivals[r], f) - minc[r * kOutlookGames + g];
      }
      D[r] += sign * d;
      if (D[r] > 0) ok = false;
    }
    if (sign > 0)
      for (int rr = P.k + 1; rr <= rtop; ++rr) win[kRoundOffset[rr] + (f >> (rr - P.k))] = f;
    return ok;
  }

  bool Dive(int level, bool* out) {
    if (level == levels) return true;
    Options op = LevelOptions(P, level, win.data());
    // i's own points along each option's path, best first.
    std::array<std::pair<int32_t, int>, 64> order{};
    int rtop = RoundOf(op.top);
    for (int o = 0; o < op.cnt; ++o) {
      int f = op.lo + o;
      int32_t gain = 0;
      for (int rr = P.k + 1; rr <= rtop; ++rr) {
        int g = kRoundOffset[rr] + (f >> (rr - P.k));
        if (P.picks[static_cast<size_t>(g) * P.Epad + i] == P.fid[f]) gain += P.w[g];
      }
      order[o] = {-gain, f};
    }
    std::stable_sort(order.begin(), order.begin() + op.cnt,
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int o = 0; o < op.cnt; ++o) {
      if (nodes >= budget) {
        *out = true;
        return false;
      }
      ++nodes;
      int f = order[o].second;
      bool ok = Fix(f, op.top, +1);
      if (ok && Dive(level + 1, out)) return true;
      Fix(f, op.top, -1);
      if (*out) return false;
    }
    return false;
  }
};

void Finalize(OutlookResult* res) {
  bool complete = res->shard_count == 1;
  for (auto& e : res->entries) {
    e.outcomes = res->outcomes;
    uint64_t firsts = e.first_alone + e.first_shared;
    if (firsts > 0) {
      e.can_win = OutlookCanWin::kYes;
      e.search = OutlookCanWin::kUnknown;
    } else if (res->exact) {
      e.can_win = complete ? OutlookCanWin::kNo : OutlookCanWin::kUnknown;
    } else {
      e.can_win = e.search;
    }
    double mt = static_cast<double>(res->mass_total);
    e.win_chance = mt > 0 ? static_cast<double>(e.win_mass) / mt : 0;
    e.share = mt > 0 ? static_cast<double>(e.share_mass) / mt : 0;
    e.first_alone_margin = e.first_shared_margin = 0;
    if (!res->exact && res->outcomes > 0) {
      double n = static_cast<double>(res->outcomes);
      auto margin = [n](uint64_t c) {
        double p = static_cast<double>(c) / n;
        return 1.96 * std::sqrt(n * p * (1 - p));
      };
      e.first_alone_margin = margin(e.first_alone);
      e.first_shared_margin = margin(e.first_shared);
    }
    size_t nn = res->next_games.size();
    e.chance_if_first.assign(nn, 0);
    e.chance_if_second.assign(nn, 0);
    for (size_t gi = 0; gi < nn; ++gi) {
      uint64_t side = res->next_first_mass[gi];
      uint64_t other = res->mass_total - side;
      if (side > 0) e.chance_if_first[gi] = static_cast<double>(e.next_first_mass[gi]) / static_cast<double>(side);
      if (other > 0)
        e.chance_if_second[gi] =
            static_cast<double>(e.win_mass - e.next_first_mass[gi]) / static_cast<double>(other);
    }
  }
}

std::vector<int16_t> ChampionIds(uint64_t slots, const std::array<int16_t, kOutlookFieldSize>& field) {
  std::vector<int16_t> ids;
  for (int s = 0; s < kOutlookFieldSize; ++s)
    if ((slots >> s) & 1) ids.push_back(field[s]);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

template <class Lane>
void Compute(const OutlookPool& pool, const Prep& P, const OutlookOptions& o, OutlookResult* res) {
  Acc total;
  int K = o.shard_index, N = o.shard_count;
  if (res->exact) {
    int depth = 0;
    uint64_t tasks = 1;
    while (depth < P.U && tasks < kTaskTarget) tasks *= P.branch[depth++];
    uint64_t t0 = tasks * K / N, t1 = tasks * (K + 1) / N;
    uint64_t per = (uint64_t{1} << P.m) / tasks;
    RunTasks<Lane>(P, o, t0, t1, per, per * (t1 - t0),
                   [depth](Worker<Lane>& w, uint64_t t) { w.RunTask(t, depth); }, &total);
  } else {
    uint64_t n0 = o.tournaments * K / N, n1 = o.tournaments * (K + 1) / N;
    uint64_t chunks = (n1 - n0 + kSimChunk - 1) / kSimChunk;
    RunTasks<Lane>(P, o, 0, chunks, kSimChunk, n1 - n0,
                   [n0, n1](Worker<Lane>& w, uint64_t c) {
                     uint64_t a = n0 + c * kSimChunk;
                     w.Simulate(a, std::min(n1, a + kSimChunk));
                   },
                   &total);
  }
  res->outcomes = total.outcomes;
  res->mass_total = total.mass_total;
  res->next_first_mass = total.side;
  res->entries.resize(P.E);
  for (int i = 0; i < P.E; ++i) {
    auto& e = res->entries[i];
    e.first_alone = total.alone[i];
    e.first_shared = total.shared[i];
    bool any = total.outcomes > 0;
    e.best_finish = any ? total.best[i] : 0;
    e.worst_finish = any ? total.worst[i] : 0;
    e.champion_slots = total.champs[i];
    e.champions = ChampionIds(e.champion_slots, pool.field);
    e.win_mass = total.wmass[i];
    e.share_mass = total.smass[i];
    if (o.rooting)
      e.next_first_mass.assign(total.nfm.begin() + static_cast<size_t>(i) * P.nn,
                               total.nfm.begin() + static_cast<size_t>(i + 1) * P.nn);
  }
  if (!res->exact) {
    // The search for entries that no sample put first, on the threads.
    std::vector<int> todo;
    for (int i = 0; i < P.E; ++i)
      if (res->entries[i].first_alone + res->entries[i].first_shared == 0) todo.push_back(i);
    std::atomic<size_t> next{0};
    int n = ThreadCount(o, todo.size());
    std::vector<std::thread> th;
    for (int t = 0; t < n && !todo.empty(); ++t)
      th.emplace_back([&] {
        Search s(P);
        for (size_t x; (x = next.fetch_add(1)) < todo.size();)
          res->entries[todo[x]].search = s.Run(todo[x], o.can_win_budget);
      });
    for (auto& t : th) t.join();
  }
}

}  // namespace

double OutlookWinChance(OutlookModel model, const std::array<int16_t, kOutlookFieldSize>& field,
                        const std::vector<double>& ratings, int a, int b) {
  switch (model) {
    case OutlookModel::kCoin:
      return 0.5;
    case OutlookModel::kSeed: {
      double sa = kSeedOrder[a % 16], sb = kSeedOrder[b % 16];
      return sb / (sa + sb);
    }
    case OutlookModel::kRatings: {
      double ra = ratings[field[a]], rb = ratings[field[b]];
      return 1.0 / (1.0 + std::pow(10.0, (rb - ra) / 400.0));
    }
  }
  return 0.5;
}

bool ComputeOutlook(const OutlookPool& pool, const OutlookOptions& options, OutlookResult* result,
                    std::string* error) {
  if (!Validate(pool, options, error)) return false;
  Prep P = Prepare(pool, options);
  OutlookResult res;
  res.exact = !options.simulate && P.m <= kOutlookExactMaxGamesLeft;
  res.model = options.model;
  res.seed = res.exact ? 0 : options.seed;
  res.tournaments = res.exact ? 0 : options.tournaments;
  res.games_left = P.m;
  res.shard_index = options.shard_index;
  res.shard_count = options.shard_count;
  res.outcomes_total = res.exact ? uint64_t{1} << P.m : options.tournaments;
  if (options.rooting)
    for (int j = 0; j < P.nn; ++j) res.next_games.push_back(kRoundOffset[P.k + 1] + j);
  if (P.wide)
    Compute<int32_t>(pool, P, options, &res);
  else
    Compute<int16_t>(pool, P, options, &res);
  if (!options.rooting) res.next_first_mass.clear();
  Finalize(&res);
  *result = std::move(res);
  return true;
}

bool MergeOutlook(const std::vector<OutlookResult>& parts, OutlookResult* merged, std::string* error) {
  auto fail = [&](std::string m) {
    if (error) *error = std::move(m);
    return false;
  };
  if (parts.empty()) return fail("no parts to merge");
  const OutlookResult& a = parts[0];
  int n = a.shard_count;
  if (static_cast<int>(parts.size()) != n) return fail("expected " + std::to_string(n) + " parts");
  std::vector<const OutlookResult*> by(n, nullptr);
  for (const auto& p : parts) {
    if (p.shard_count != n || p.shard_index < 0 || p.shard_index >= n || by[p.shard_index])
      return fail("parts are not each of 0.." + std::to_string(n - 1) + " once");
    if (p.exact != a.exact || p.model != a.model || p.seed != a.seed || p.tournaments != a.tournaments ||
        p.games_left != a.games_left || p.outcomes_total != a.outcomes_total ||
        p.entries.size() != a.entries.size() || p.next_games != a.next_games)
      return fail("parts belong to different runs");
    by[p.shard_index] = &p;
  }
  OutlookResult res = *by[0];
  res.shard_index = 0;
  res.shard_count = 1;
  for (int s = 1; s < n; ++s) {
    const OutlookResult& p = *by[s];
    res.outcomes += p.outcomes;
    res.mass_total += p.mass_total;
    for (size_t g = 0; g < res.next_first_mass.size(); ++g) res.next_first_mass[g] += p.next_first_mass[g];
    for (size_t i = 0; i < res.entries.size(); ++i) {
      auto& e = res.entries[i];
      const auto& q = p.entries[i];
      if (q.best_finish > 0) e.best_finish = e.best_finish > 0 ? std::min(e.best_finish, q.best_finish) : q.best_finish;
      e.worst_finish = std::max(e.worst_finish, q.worst_finish);
      e.first_alone += q.first_alone;
      e.first_shared += q.first_shared;
      e.win_mass += q.win_mass;
      e.share_mass += q.share_mass;
      e.champion_slots |= q.champion_slots;
      std::vector<int16_t> ids;
      std::set_union(e.champions.begin(), e.champions.end(), q.champions.begin(), q.champions.end(),
                     std::back_inserter(ids));
      e.champions = std::move(ids);
      if (e.search == OutlookCanWin::kUnknown) e.search = q.search;
      for (size_t g = 0; g < e.next_first_mass.size(); ++g) e.next_first_mass[g] += q.next_first_mass[g];
    }
  }
  if (res.outcomes != res.outcomes_total) return fail("parts do not add up to the whole run");
  Finalize(&res);
  *merged = std::move(res);
  return true;
}
