/*
 * Plays out every combination of the games still open in a pool, and scores, ranks and pays all
 * kept entries under each one. ReadKeptEntries first packs the picks file into one KeptEntries, so
 * that ComputeEndings can score the same lines up to 128 times without reading the file again. The
 * outcomes are then computed in parallel, each thread writing only the slot of its outcome and its
 * own scratch state. Grouping by champion and the list of wins per entry follow once all outcomes
 * are done.
 */
#include "pool/endings.h"

#include <algorithm>
#include <memory>

#include "pool/entry_scan.h"
#include "pool/parallel.h"
#include "pool/scoring.h"
#include "pool/tiebreaker.h"

// Lines are kept as offsets, not pointers, because bytes_ may move as it grows. The offsets have
// 32 bits, so the total must stay below 4 GiB.
void KeptEntries::Add(const LineSpan& entry) {
  for (size_t i = 0; i < kEntryLines; ++i) {
    const std::string_view line = entry[i];
    const auto begin = static_cast<uint32_t>(bytes_.size());
    bytes_.append(line);
    ranges_.push_back({begin, static_cast<uint32_t>(bytes_.size())});
  }
  // Scorer reads whole words past a line's end.
  bytes_.append(kLineSlack, '\0');
}

// The other object's offsets count from its own first byte, so they move up by the size here
// before the append: with 1000 bytes held, {0, 5} becomes {1000, 1005}.
void KeptEntries::Append(const KeptEntries& other) {
  const auto shift = static_cast<uint32_t>(bytes_.size());
  bytes_.append(other.bytes_);
  for (LineRange r : other.ranges_) ranges_.push_back({r.begin + shift, r.end + shift});
}

namespace {

// Collects the entries of one piece privately and merges them in Commit. Append takes no lock and
// sets the entry order, so Commit must run for one piece at a time, in file order.
class KeepPiece : public PieceWork {
 public:
  KeepPiece(KeptEntries& all, StandingsPass& pass) : all_(all), pass_(pass) {}
  void Entry(int64_t, const LineSpan& lines) override {
    // A short entry is only named, never added: size() and operator[] rely on exactly kEntryLines
    // ranges per entry.
    if (lines.size() < kEntryLines) {
      short_entry_ = std::string(StandingNameOf(lines[0]));
      return;
    }
    mine_.Add(lines);
  }
  void Commit() override {
    all_.Append(mine_);
    // Assigned only when this piece found one, so that a later piece cannot clear an earlier find.
    if (short_entry_) pass_.short_entry = std::move(short_entry_);
  }

 private:
  KeptEntries& all_;
  StandingsPass& pass_;
  KeptEntries mine_;
  std::optional<std::string> short_entry_;
};

// What one thread reuses from outcome to outcome.
struct OutcomeState {
  Standings standings;
  EntryScore score;
};

}  // namespace

KeptEntries ReadKeptEntries(std::string_view dir, StandingsPass& pass) {
  KeptEntries all;
  const EntryScan scan = ScanEntries(dir, {}, [&]() -> std::unique_ptr<PieceWork> {
    return std::make_unique<KeepPiece>(all, pass);
  });
  FinishStandingsPass(pass, scan);
  return all;
}

std::vector<GameRef> EndingsGamesLeft(const EndingsPool& pool) {
  std::vector<GameRef> games;
  // With through_round 4, rounds 5 and 6 are searched, at most 2 + 1 games. A negative
  // through_round counts as 0.
  for (int r = std::max(0, pool.through_round) + 1; r <= kRounds; ++r)
    for (int g = 1; g <= GamesInRound(r); ++g)
      if (!pool.decided[GameNumber({r, g})]) games.push_back({r, g});
  return games;
}

// Walks back from the last place that has both a share and an amount to the first that pays: 2500,
// 1500, 1000 gives 3.
int EndingsTopPlaces(const std::vector<Cents>& place_amounts, const PrizePlan& plan) {
  const size_t shared = std::min(plan.shares.size(), place_amounts.size());
  for (size_t k = shared; k > 0; --k)
    if (place_amounts[k - 1] > 0) return static_cast<int>(k);
  return kEndingsTopPlaces;
}

std::string ComputeEndings(const EndingsPool& pool, const PrizePlan* plan, unsigned threads,
                           EndingsResult* out) {
  EndingsResult& result = *out;
  // Cleared first, so a refusal leaves the games left filled in but no endings from an earlier
  // call.
  result = EndingsResult();
  result.games = EndingsGamesLeft(pool);
  const int m = static_cast<int>(result.games.size());
  if (m > kEndingsMaxGamesLeft)
    return std::to_string(m) +
           " games are left; every way the games can go is listed when at most " +
           std::to_string(kEndingsMaxGamesLeft) + " are left";
  const size_t n = pool.entries.size();
  result.prizes = plan != nullptr;
  if (plan) {
    result.place_amounts = PlaceAmounts(*plan, static_cast<int>(n));
    result.top_places = EndingsTopPlaces(result.place_amounts, *plan);
  }
  std::vector<std::optional<int64_t>> tiebreakers;
  if (pool.final_points) {
    tiebreakers.resize(n);
    for (size_t i = 0; i < n; ++i) tiebreakers[i] = TiebreakerOf(pool.entries[i][0]);
  }

  const size_t count = size_t{1} << m;
  std::vector<Ending> endings(count);
  // No more threads than outcomes, and at least one; RunEach gets the same number, which keeps
  // `thread` within `states`.
  const unsigned used = std::max(1u, std::min<unsigned>(PassThreads(threads), count));
  std::vector<OutcomeState> states(used);
  std::array<bool, kGames + 1> all_decided = pool.decided;
  for (const GameRef& g : result.games) all_decided[GameNumber(g)] = true;
  EachWork work;
  work.work = [&](size_t o, unsigned thread) {
    // Outcome o: the j-th game left goes to its second team when bit
    // m-1-j of o is set, so the first game left changes slowest.
    Ending& ending = endings[o];
    Bracket bracket = pool.results;
    for (int j = 0; j < m; ++j) {
      const GameRef g = result.games[j];
      // The teams come from the bracket being filled, so games must be in round order: a final's
      // teams are the winners set in earlier steps.
      const GameTeams teams = TeamsOfGame(bracket, g.round, g.game);
      // With m = 3 and o = 3 (binary 011), the first game goes to its first team and the other two
      // to their second.
      const TeamName winner = (o >> (m - 1 - j)) & 1 ? teams.second : teams.first;
      bracket[g.round][g.game] = winner;
      ending.winners.push_back(winner);
    }
    ending.champion = bracket[kRounds][1];
    const Scorer scorer(bracket, pool.through_round, pool.weights, all_decided);
    OutcomeState& state = states[thread];
    Standings& standings = state.standings;
    standings.Clear();
    for (size_t i = 0; i < n; ++i) {
      const LineSpan lines = pool.entries[i];
      scorer.Score(lines, state.score);
      // Added in file order, so an index into the standings is also the entry's file index.
      standings.Add(MakeStanding(lines[0], state.score));
    }
    standings.Sort();
    // Ranks, like the wins below, go by position in the standings' order, not by file index.
    std::vector<int64_t> ranks;
    if (pool.final_points) {
      standings.SetOrder(TiebreakOrder(standings, tiebreakers, *pool.final_points));
      ranks = TiebreakRanks(standings, tiebreakers, *pool.final_points);
    } else {
      ranks = StandingRanks(standings);
    }
    const std::vector<uint32_t>& order = standings.Order();
    std::vector<Cents> wins(n, 0);
    if (plan) wins = Payouts(result.place_amounts, std::vector<int>(ranks.begin(), ranks.end()));
    for (size_t at = 0; at < n; ++at) {
      // A tie at the last top place is kept whole, so there can be more rows than top_places.
      if (ranks[at] > result.top_places && wins[at] == 0) continue;
      // Equal ranks are neighbours in this order, so looking one place each way is enough.
      const bool tied =
          (at > 0 && ranks[at - 1] == ranks[at]) || (at + 1 < n && ranks[at + 1] == ranks[at]);
      ending.places.push_back({order[at], ranks[at], tied, standings[order[at]].Score, wins[at]});
    }
  };
  RunEach(count, used, work);

  // Grouped by champion, the champions in field order; a stable sort keeps
  // the outcomes of one champion in the order above.
  auto slot_of = [&pool](const TeamName& team) {
    for (int s = 1; s <= kFieldSize; ++s)
      if (pool.results[0][s] == team) return s;
    // A champion not found in the field sorts after all others.
    return kFieldSize + 1;
  };
  std::vector<int> slots(count);
  for (size_t o = 0; o < count; ++o) slots[o] = slot_of(endings[o].champion);
  std::vector<uint32_t> by_champion(count);
  for (size_t o = 0; o < count; ++o) by_champion[o] = static_cast<uint32_t>(o);
  std::stable_sort(by_champion.begin(), by_champion.end(),
                   [&slots](uint32_t a, uint32_t b) { return slots[a] < slots[b]; });
  result.endings.reserve(count);
  for (uint32_t o : by_champion) result.endings.push_back(std::move(endings[o]));

  result.wins.resize(n);
  // Runs after the grouping, because `e` must index the final order of result.endings.
  for (size_t e = 0; e < count; ++e)
    for (const EndingPlace& p : result.endings[e].places)
      if (plan ? p.wins > 0 : p.rank == 1)
        result.wins[p.entry].push_back({static_cast<uint32_t>(e), p.wins});
  return "";
}
